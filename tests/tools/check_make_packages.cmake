# The Debian packages the make commands ask for: `make run` needs only what building and
# running the program needs, `make test` more, and neither names a test package to a user who
# only runs the program; debian/control builds with the run list. Run with -DSOURCE_DIR=...
# -DWORK_DIR=... -P.
#
# The package lists are read the way a user meets them: as the `sudo apt-get install` line the
# commands print for a user who is not root, on a system where nothing is installed (an empty
# dpkg database, through DPKG_ADMINDIR). As root the commands would install the packages, so
# they are run as the user nobody then.
cmake_minimum_required(VERSION 3.25)
set(run_packages cmake g++ libacl1-dev libcups2-dev libncurses-dev libpugixml-dev make
    nlohmann-json3-dev pkg-config)

# nobody must be able to read the Makefile and the empty database, wherever the tree is.
string(RANDOM LENGTH 12 suffix)
set(scratch /tmp/kelvaro-make-check-${suffix})
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/dpkg)
file(TOUCH ${scratch}/dpkg/status)
file(COPY_FILE ${SOURCE_DIR}/Makefile ${scratch}/Makefile)
file(CHMOD ${scratch} ${scratch}/dpkg DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${scratch}/Makefile ${scratch}/dpkg/status PERMISSIONS OWNER_READ OWNER_WRITE
     GROUP_READ WORLD_READ)

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user "")
if(uid EQUAL 0)
  set(as_user setpriv --reuid=nobody --regid=nogroup --clear-groups)
endif()

set(problems "")
# The packages named by the install line of `make <target>`; fails unless the target stopped.
function(asked_packages target result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
                          --unset=MAKELEVEL DPKG_ADMINDIR=${scratch}/dpkg
                          ${as_user} make --no-print-directory -C ${scratch} ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX MATCH "\n  sudo apt-get install [^\n]*" line "\n${output}")
  if(status EQUAL 0 OR NOT line)
    file(REMOVE_RECURSE ${scratch})
    message(FATAL_ERROR "make ${target} with nothing installed did not stop with an install "
                        "line (status ${status}):\n${output}")
  endif()
  string(REGEX REPLACE "^\n  sudo apt-get install " "" line "${line}")
  string(REPLACE " " ";" packages "${line}")
  set(${result} "${packages}" PARENT_SCOPE)
endfunction()

asked_packages(deps-run run_asked)
if(NOT run_asked STREQUAL run_packages)
  string(APPEND problems "  make run asks for ${run_asked}, not ${run_packages}\n")
endif()
# The Debian source package builds the program from the same packages: its Build-Depends are
# the run list, but for g++ and make, which a package build has from build-essential, and
# debhelper.
file(READ ${SOURCE_DIR}/debian/control control)
string(REGEX MATCH "\nBuild-Depends:([^\n]|\n[ \t])*" build_depends "${control}")
string(REGEX REPLACE "^\nBuild-Depends:" "" build_depends "${build_depends}")
string(REGEX REPLACE "\\([^)]*\\)|[ \t\n]" "" build_depends "${build_depends}")
string(REPLACE "," ";" build_depends "${build_depends}")
list(REMOVE_ITEM build_depends debhelper-compat)
list(SORT build_depends)
set(expected_build_depends ${run_packages})
list(REMOVE_ITEM expected_build_depends g++ make)
if(NOT build_depends STREQUAL expected_build_depends)
  string(APPEND problems "  debian/control builds with ${build_depends}, not with "
                         "${expected_build_depends} (the run list but g++ and make)\n")
endif()
asked_packages(deps-test test_asked)
set(test_only ${test_asked})
list(REMOVE_ITEM test_only ${run_packages})
foreach(package IN LISTS run_packages)
  if(NOT package IN_LIST test_asked)
    string(APPEND problems "  make test does not ask for ${package}\n")
  endif()
endforeach()
foreach(package libgtest-dev libvterm-dev cups-daemon lintian)
  if(NOT package IN_LIST test_only)
    string(APPEND problems "  make test does not ask for ${package}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${scratch})

# What `make -n run` would do, in a tree with no build folder yet, names no test package.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
                        --unset=MAKELEVEL
                        make --no-print-directory -n -C ${SOURCE_DIR} run BUILD=${WORK_DIR}/build
                RESULT_VARIABLE status OUTPUT_VARIABLE dry_run ERROR_VARIABLE dry_run)
if(NOT status EQUAL 0)
  string(APPEND problems "  make -n run failed (${status}):\n${dry_run}")
endif()
string(REGEX REPLACE "[ \t\n;'\"]+" ";" words "${dry_run}")
foreach(package IN LISTS test_only)
  if(package IN_LIST words)
    string(APPEND problems "  make -n run names the test package ${package}\n")
  endif()
endforeach()
foreach(package IN LISTS run_packages)
  if(NOT package IN_LIST words)
    string(APPEND problems "  make -n run does not name ${package}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}make -n run:\n${dry_run}")
endif()
message(STATUS "make run asks for ${run_asked}; make test adds ${test_only}")
