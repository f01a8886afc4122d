# Builds the Debian package with `make package` into WORK_DIR (as its BUILD folder) and checks it
# with Debian's own tools: lintian (no error, no warning, no hardening-no-* tag even among the
# informational ones, and the override in use), hardening-check, the dependencies dh_shlibdeps
# found (the shared C++ run-time among them) beside the ones debian/control names, and the
# package's files against what `cmake --install` stages from the test build. The package is left
# in WORK_DIR for the check that installs it.
# Run with -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P.
cmake_minimum_required(VERSION 3.25)
foreach(tool_and_package dpkg-buildpackage:dpkg-dev dh:debhelper hardening-check:devscripts
                         lintian:lintian file:file ldd:libc-bin)
  string(REPLACE ":" ";" tool_and_package ${tool_and_package})
  list(GET tool_and_package 0 tool)
  list(GET tool_and_package 1 package)
  find_program(tool_${tool} ${tool})
  if(NOT tool_${tool})
    message(FATAL_ERROR "checking the package needs ${tool}, from the Debian package ${package} "
                        "(make test installs it)")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
                        make --no-print-directory -C ${SOURCE_DIR} package BUILD=${WORK_DIR} JOBS=2
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make package failed (${status}):\n${log}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package ${WORK_DIR}/kelvaro_${VERSION}_${architecture}.deb)
if(NOT EXISTS ${package})
  message(FATAL_ERROR "make package made no ${package}:\n${log}")
endif()

set(problems "")
# Only the one package: no debugging symbols' package beside it or in the build's own folder.
file(GLOB_RECURSE packages LIST_DIRECTORIES false ${WORK_DIR}/*.deb ${WORK_DIR}/*.ddeb)
list(REMOVE_ITEM packages ${package})
if(packages)
  string(APPEND problems "  make package left more packages: ${packages}\n")
endif()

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
expect_field(Package "^kelvaro$")
expect_field(Version "^${VERSION}$")
expect_field(Architecture "^${architecture}$")
# libcups is loaded at run time, so debian/control names it; the C++ run-time is found by
# dh_shlibdeps in the program itself, each with the version it needs.
expect_field(Depends "(^|, )libcups2 \\(>= 1\\.7\\.0\\)(,|$)")
expect_field(Depends "(^|, )libstdc\\+\\+6 \\(>= [^)]+\\)(,|$)")
expect_field(Depends "(^|, )libc6 \\(>= [^)]+\\)(,|$)")
expect_field(Suggests "^cups, printer-driver-cups-pdf$")

# lintian as Debian's archive runs it, and with the informational tags shown: none of them may
# say that a hardening feature is missing, and the override must match the tag it is for.
execute_process(COMMAND lintian --display-info --fail-on error,warning ${package}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  string(APPEND problems "  lintian (${status}):\n${report}")
endif()
string(REGEX MATCHALL "[^\n]*(hardening-no-|unused-override|mismatched-override)[^\n]*" tags
       "${report}")
if(tags)
  string(REPLACE ";" "\n    " tags "${tags}")
  string(APPEND problems "  lintian -I reports:\n    ${tags}\n")
endif()

# The program as the package installs it: hardened, loading the shared C++ run-time, and
# stripped.
set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${package} ${root})
set(program ${root}/usr/bin/kelvaro)
include(${CMAKE_CURRENT_LIST_DIR}/check_hardened_program.cmake)
check_hardened_program(${program} "the packaged program")
execute_process(COMMAND file ${program} OUTPUT_VARIABLE type)
if(NOT type MATCHES ", stripped")
  string(APPEND problems "  usr/bin/kelvaro is not stripped: ${type}")
endif()

# The files: what `cmake --install` stages under /usr, and lintian's override; the documents
# with the same text.
set(stage ${WORK_DIR}/stage)
include(${CMAKE_CURRENT_LIST_DIR}/keep_install_manifest.cmake)
run_keeping_install_manifest(${BUILD_DIR} ${WORK_DIR} "cmake --install"
                             ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                             ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
file(GLOB_RECURSE staged RELATIVE ${stage} ${stage}/*)
list(APPEND staged usr/share/lintian/overrides/kelvaro)
list(SORT staged)
file(GLOB_RECURSE packaged RELATIVE ${root} ${root}/*)
list(SORT packaged)
if(NOT packaged STREQUAL staged)
  string(APPEND problems "  the package holds ${packaged}; cmake --install stages ${staged}\n")
endif()
function(text_of file result)
  if(file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -dc ${file} OUTPUT_VARIABLE text)
  else()
    file(READ ${file} text)
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
foreach(document usr/share/man/man1/kelvaro.1.gz usr/share/doc/kelvaro/changelog.gz
                 usr/share/doc/kelvaro/copyright)
  if(EXISTS ${root}/${document} AND EXISTS ${stage}/${document})
    text_of(${root}/${document} packaged_text)
    text_of(${stage}/${document} staged_text)
    if(NOT packaged_text STREQUAL staged_text)
      string(APPEND problems "  /${document} differs from the one cmake --install stages\n")
    endif()
  endif()
endforeach()
text_of(${root}/usr/share/doc/kelvaro/changelog.gz changelog)
if(NOT changelog MATCHES "^kelvaro \\(${VERSION}\\) ")
  string(REGEX MATCH "^[^\n]*" first "${changelog}")
  string(APPEND problems "  the changelog's latest entry is \"${first}\", not version ${VERSION}\n")
endif()

if(problems)
  message(FATAL_ERROR "${package}:\n${problems}")
endif()
file(REMOVE_RECURSE ${WORK_DIR}/package ${root} ${stage})
message(STATUS "${package} is in order")
