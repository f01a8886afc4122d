# `make install` into a staging folder, as a packager runs it, from the build folder of the
# tests: the program stripped, the manual page compressed, the copyright file and changelog.
# Run with -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -P.
cmake_minimum_required(VERSION 3.25)
find_program(file_tool file)
if(NOT file_tool)
  message(FATAL_ERROR "checking the installation needs file (make test installs it)")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(stage ${WORK_DIR}/stage)
include(${CMAKE_CURRENT_LIST_DIR}/keep_install_manifest.cmake)
run_keeping_install_manifest(
  ${BUILD_DIR} ${WORK_DIR} "make install"
  ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL --unset=WERROR
  make --no-print-directory -C ${SOURCE_DIR} install BUILD=${BUILD_DIR} DESTDIR=${stage}
  PREFIX=/usr/local JOBS=2)

set(problems "")
file(GLOB_RECURSE installed RELATIVE ${stage} ${stage}/*)
list(SORT installed)
set(expected usr/local/bin/kelvaro usr/local/share/doc/kelvaro/changelog.gz
             usr/local/share/doc/kelvaro/copyright usr/local/share/man/man1/kelvaro.1.gz)
if(NOT installed STREQUAL expected)
  string(APPEND problems "  installed ${installed}, not ${expected}\n")
endif()

execute_process(COMMAND file ${stage}/usr/local/bin/kelvaro OUTPUT_VARIABLE type)
if(NOT type MATCHES ", stripped")
  string(APPEND problems "  the program is not stripped: ${type}")
endif()
execute_process(COMMAND gzip -dc ${stage}/usr/local/share/man/man1/kelvaro.1.gz
                OUTPUT_VARIABLE manual)
file(READ ${SOURCE_DIR}/man/kelvaro.1 source_manual)
if(NOT manual STREQUAL source_manual)
  string(APPEND problems "  the installed manual page is not man/kelvaro.1\n")
endif()

if(problems)
  message(FATAL_ERROR "make install:\n${problems}${log}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "make install put a stripped program and its documents in place")
