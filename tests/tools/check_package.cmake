# Builds the Debian package into WORK_DIR with CPack, as make package does, and checks it
# against the build that made it: its control fields against the package's configuration, its
# files against what the build installs under /usr, its dependencies against the libraries the
# program is linked with, its changelog's version, a stripped binary, and lintian (no error, no
# warning).
# Run with -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P.
cmake_minimum_required(VERSION 3.25)
foreach(tool dpkg dpkg-deb lintian file gzip ldd)
  find_program(tool_${tool} ${tool})
  if(NOT tool_${tool})
    message(FATAL_ERROR "checking the package needs ${tool} (make test installs it)")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/keep_install_manifest.cmake)
run_keeping_install_manifest(${BUILD_DIR} ${WORK_DIR} "cpack"
                             cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK_DIR}, found ${count}:\n${log}")
endif()
list(GET packages 0 package)

set(problems "")
function(field name result)
  execute_process(COMMAND dpkg-deb -f ${package} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()
function(expect_field name pattern)
  field(${name} value)
  if(NOT value MATCHES "${pattern}")
    set(problems "${problems}  ${name}: \"${value}\" does not match ${pattern}\n" PARENT_SCOPE)
  endif()
endfunction()
# The package names of a relation field, without versions and in sorted order.
function(relation_names name result)
  field(${name} value)
  string(REGEX REPLACE " *\\([^)]*\\)" "" value "${value}")
  string(REGEX REPLACE " *[,|] *" ";" value "${value}")
  list(SORT value)
  set(${result} "${value}" PARENT_SCOPE)
endfunction()

# The package's configuration as CPack read it.
include(${BUILD_DIR}/CPackConfig.cmake)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE)
function(literal text result)
  string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
literal("${CPACK_PACKAGE_CONTACT}" maintainer)
literal("${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" summary)
literal("${CPACK_DEBIAN_PACKAGE_DEPENDS}" named_depends)
expect_field(Package "^${CPACK_PACKAGE_NAME}$")
expect_field(Version "^${VERSION}$")
expect_field(Architecture "^${architecture}$")
expect_field(Section "^${CPACK_DEBIAN_PACKAGE_SECTION}$")
expect_field(Maintainer "^${maintainer}$")
expect_field(Description "^${summary}\n .+")
# libcups is loaded at run time, so the package names it itself, at the version that has every
# function the program calls; the rest comes from dpkg-shlibdeps, each with its version.
expect_field(Depends "(^|, )${named_depends}(,|$)")

# The files: what the build installs under the package's prefix, no more and no less.
set(stage ${WORK_DIR}/stage)
run_keeping_install_manifest(${BUILD_DIR} ${WORK_DIR} "cmake --install"
                             ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                             ${CMAKE_COMMAND} --install ${BUILD_DIR}
                             --prefix ${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/*)
list(TRANSFORM installed PREPEND /)
list(SORT installed)
execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE contents)
string(REGEX MATCHALL "(^|\n)-[^\n]* \\./[^\n]*" regular_files "${contents}")
set(files "")
foreach(line IN LISTS regular_files)
  string(REGEX REPLACE ".* \\./" "/" path "${line}")
  list(APPEND files "${path}")
endforeach()
list(SORT files)
if(NOT files STREQUAL installed)
  string(APPEND problems "  the package holds ${files}; the build installs ${installed}\n")
endif()

# The dependencies: the packages that hold the libraries the program is linked with, and the
# ones the package names itself; its suggestions as configured.
execute_process(COMMAND ldd ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/kelvaro
                OUTPUT_VARIABLE linked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not list the program's libraries (${status}):\n${linked}")
endif()
string(REGEX MATCHALL "(/[^ \n]+) \\(0x" libraries "${linked}")
set(linked_packages "")
foreach(library IN LISTS libraries)
  string(REGEX REPLACE " \\(0x$" "" library "${library}")
  execute_process(COMMAND dpkg -S ${library} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                  ERROR_QUIET)
  if(NOT status EQUAL 0)
    file(REAL_PATH ${library} library)
    execute_process(COMMAND dpkg -S ${library} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                    ERROR_QUIET)
  endif()
  if(NOT status EQUAL 0)
    string(APPEND problems "  no Debian package holds ${library}, which the program loads\n")
    continue()
  endif()
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  list(APPEND linked_packages ${owner})
endforeach()
list(REMOVE_DUPLICATES linked_packages)
foreach(owner IN LISTS linked_packages)
  expect_field(Depends "(^|, )${owner} \\(>= [^)]+\\)(,|$)")
endforeach()
string(REGEX REPLACE " *\\([^)]*\\)" "" named "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
string(REGEX REPLACE " *[,|] *" ";" named "${named}")
set(expected_depends ${linked_packages} ${named})
list(REMOVE_DUPLICATES expected_depends)
list(SORT expected_depends)
relation_names(Depends depends)
if(NOT depends STREQUAL expected_depends)
  string(APPEND problems "  Depends names ${depends}; the program needs ${expected_depends}\n")
endif()
string(REGEX REPLACE " *[,|] *" ";" expected_suggests "${CPACK_DEBIAN_PACKAGE_SUGGESTS}")
list(SORT expected_suggests)
relation_names(Suggests suggests)
if(NOT suggests STREQUAL expected_suggests)
  string(APPEND problems "  Suggests names ${suggests}, not ${expected_suggests}\n")
endif()

# The installed tree, for the binary and the changelog.
set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${package} ${root})
execute_process(COMMAND file ${root}/usr/bin/kelvaro OUTPUT_VARIABLE type)
if(NOT type MATCHES ", stripped")
  string(APPEND problems "  usr/bin/kelvaro is not stripped: ${type}")
endif()
execute_process(COMMAND gzip -dc ${root}/usr/share/doc/kelvaro/changelog.gz
                OUTPUT_VARIABLE changelog)
if(NOT changelog MATCHES "^kelvaro \\(${VERSION}\\) ")
  string(REGEX MATCH "^[^\n]*" first "${changelog}")
  string(APPEND problems "  the changelog's latest entry is \"${first}\", not version ${VERSION}\n")
endif()

# lintian as Debian's archive runs it; pedantic and informational notes are not errors.
execute_process(COMMAND lintian --fail-on error,warning ${package} RESULT_VARIABLE status
                OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  string(APPEND problems "  lintian (${status}):\n${report}")
endif()

if(problems)
  message(FATAL_ERROR "${package}:\n${problems}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${package} is in order")
