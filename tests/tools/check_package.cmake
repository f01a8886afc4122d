# Builds the Debian package into WORK_DIR with CPack, as make package does, and checks it: its
# control fields, its files and dependencies against the README's description of it, its
# changelog's version, a stripped binary, and lintian (no error, no warning).
# Run with -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DREADME=... -P.
cmake_minimum_required(VERSION 3.25)
foreach(tool dpkg-deb lintian file gzip)
  find_program(tool_${tool} ${tool})
  if(NOT tool_${tool})
    message(FATAL_ERROR "checking the package needs ${tool} (make test installs it)")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# CPack's installation writes the build folder's install_manifest.txt, which lists what
# `make install` installed; it is put back, so that it still lists that.
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(EXISTS ${manifest})
  file(COPY_FILE ${manifest} ${WORK_DIR}/install_manifest.txt)
endif()
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE log
                ERROR_VARIABLE log)
if(EXISTS ${WORK_DIR}/install_manifest.txt)
  file(COPY_FILE ${WORK_DIR}/install_manifest.txt ${manifest})
else()
  file(REMOVE ${manifest})
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status}):\n${log}")
endif()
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

expect_field(Package "^kelvaro$")
expect_field(Version "^${VERSION}$")
expect_field(Architecture "^[a-z0-9]+$")
expect_field(Section "^hamradio$")
expect_field(Maintainer ".+ <.+@.+>")
expect_field(Description "^text-mode database for radio-scanner channel listings\n .+")
# libcups is loaded at run time, so the package names it at the version that has every
# function the program calls; the rest comes from dpkg-shlibdeps.
expect_field(Depends "(^|, )libcups2 \\(>= 1\\.7\\.0\\)(,|$)")
foreach(library libc6 libncursesw6 libtinfo6)
  expect_field(Depends "(^|, )${library} \\(>= [^)]+\\)(,|$)")
endforeach()

# The README's paragraph that begins "The package installs" names every file of the package
# (the words in backquotes that begin with "/"), then after "depends on" every dependency and
# after "suggests" every suggestion.
file(READ ${README} readme)
string(REGEX MATCH "\nThe package installs[^\n]*(\n[^\n]+)*" paragraph "${readme}")
if(NOT paragraph)
  message(FATAL_ERROR "${README} has no paragraph that begins \"The package installs\"")
endif()
string(REGEX REPLACE "[\n ]+" " " paragraph "${paragraph}")
function(quoted_words text result)
  string(REGEX MATCHALL "`[^`]+`" words "${text}")
  string(REPLACE "`" "" words "${words}")
  list(SORT words)
  set(${result} "${words}" PARENT_SCOPE)
endfunction()
string(FIND "${paragraph}" "depends on" depends_at)
string(FIND "${paragraph}" "suggests" suggests_at)
if(depends_at EQUAL -1 OR suggests_at LESS depends_at)
  message(FATAL_ERROR "the README's paragraph names no \"depends on ...\" and \"suggests ...\":\n"
                      "${paragraph}")
endif()
string(SUBSTRING "${paragraph}" 0 ${depends_at} files_text)
math(EXPR depends_length "${suggests_at} - ${depends_at}")
string(SUBSTRING "${paragraph}" ${depends_at} ${depends_length} depends_text)
string(SUBSTRING "${paragraph}" ${suggests_at} -1 suggests_text)
quoted_words("${files_text}" readme_files)
list(FILTER readme_files INCLUDE REGEX "^/")
quoted_words("${depends_text}" readme_depends)
quoted_words("${suggests_text}" readme_suggests)

relation_names(Depends depends)
if(NOT depends STREQUAL readme_depends)
  string(APPEND problems "  Depends names ${depends}; the README says ${readme_depends}\n")
endif()
relation_names(Suggests suggests)
if(NOT suggests STREQUAL readme_suggests)
  string(APPEND problems "  Suggests names ${suggests}; the README says ${readme_suggests}\n")
endif()

execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE contents)
string(REGEX MATCHALL "(^|\n)-[^\n]* \\./[^\n]*" regular_files "${contents}")
set(files "")
foreach(line IN LISTS regular_files)
  string(REGEX REPLACE ".* \\./" "/" path "${line}")
  list(APPEND files "${path}")
endforeach()
list(SORT files)
if(NOT files STREQUAL readme_files)
  string(APPEND problems "  the package holds ${files}; the README says ${readme_files}\n")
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
