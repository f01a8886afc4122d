# Builds the Debian package into WORK_DIR with CPack and checks its control fields and its
# files. Run with -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE log
                ERROR_VARIABLE log)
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
function(expect_field field pattern)
  execute_process(COMMAND dpkg-deb -f ${package} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${pattern}")
    set(problems "${problems}  ${field}: \"${value}\" does not match ${pattern}\n" PARENT_SCOPE)
  endif()
endfunction()

expect_field(Package "^kelvaro$")
expect_field(Version "^${VERSION}")
expect_field(Architecture "^[a-z0-9]+$")
expect_field(Section "^hamradio$")
expect_field(Maintainer ".+<.+>")
expect_field(Description "^text-mode database for radio-scanner channel listings\n .+")
foreach(library libc6 libstdc\\+\\+6 libncursesw6 libcups2)
  expect_field(Depends "(^|, )${library}( \\(|,|$)")
endforeach()

execute_process(COMMAND dpkg-deb -c ${package} OUTPUT_VARIABLE contents)
foreach(path ./usr/bin/kelvaro ./usr/share/man/man1/kelvaro.1)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    string(APPEND problems "  the package does not hold ${path}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${package}:\n${problems}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "${package} is in order")
