# Installs the package the package check built (PACKAGE) with apt-get, as the README says,
# checks the installed program (its version, hardening-check, the shared C++ run-time) and
# removes it again: nothing of it may stay behind. Installing needs root; as another user the
# check says it is skipped. A kelvaro already installed on the system is left alone, and so the
# check is skipped then too. One check at a time on the machine: other trees may run it at once.
# Run with -DPACKAGE=... -DVERSION=... -P.
cmake_minimum_required(VERSION 3.25)
function(skip why)
  message("package install check skipped: ${why}")
endfunction()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid EQUAL 0)
  skip("installing a package needs root (this runs as uid ${uid})")
  return()
endif()
if(NOT EXISTS ${PACKAGE})
  message(FATAL_ERROR "no package to install: ${PACKAGE} (the package check builds it)")
endif()

file(LOCK /run/kelvaro-package-install-check.lock GUARD PROCESS TIMEOUT 1200
     RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "another package install check did not finish: ${locked}")
endif()
function(installed result)
  execute_process(COMMAND dpkg-query -W -f=\${Status} kelvaro OUTPUT_VARIABLE status
                  ERROR_QUIET)
  if(status MATCHES "installed$" AND NOT status MATCHES "not-installed$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
installed(before)
if(before)
  skip("a kelvaro package is installed on this system already, and it stays as it is")
  return()
endif()
if(EXISTS /usr/bin/kelvaro)
  skip("/usr/bin/kelvaro exists already, and it stays as it is")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/check_hardened_program.cmake)
set(apt ${CMAKE_COMMAND} -E env DEBIAN_FRONTEND=noninteractive apt-get -y -q
        -o DPkg::Lock::Timeout=600)
execute_process(COMMAND ${apt} install ${PACKAGE} RESULT_VARIABLE status OUTPUT_VARIABLE log
                ERROR_VARIABLE log)
set(problems "")
if(NOT status EQUAL 0)
  string(APPEND problems "  apt-get install ${PACKAGE} failed (${status}):\n${log}")
endif()

installed(now)
set(files "")
if(now)
  execute_process(COMMAND /usr/bin/kelvaro --version OUTPUT_VARIABLE version
                  ERROR_VARIABLE version)
  if(NOT version MATCHES "${VERSION}")
    string(APPEND problems "  /usr/bin/kelvaro --version says: ${version}\n")
  endif()
  check_hardened_program(/usr/bin/kelvaro "the installed program")
  execute_process(COMMAND dpkg-query -L kelvaro OUTPUT_VARIABLE listed)
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(path IN LISTS listed)
    if(path MATCHES "^/usr/(bin/kelvaro|share/(doc|man/man1|lintian/overrides)/kelvaro)")
      list(APPEND files ${path})
    endif()
  endforeach()
  foreach(path /usr/bin/kelvaro /usr/share/man/man1/kelvaro.1.gz
               /usr/share/doc/kelvaro/copyright /usr/share/doc/kelvaro/changelog.gz)
    if(NOT path IN_LIST files OR NOT EXISTS ${path})
      string(APPEND problems "  the installed package has no ${path}\n")
    endif()
  endforeach()
elseif(status EQUAL 0)
  string(APPEND problems "  apt-get install succeeded, but dpkg does not list kelvaro installed\n")
endif()

# Removed, whatever was found: the system is left as it was.
execute_process(COMMAND ${apt} purge kelvaro RESULT_VARIABLE status OUTPUT_VARIABLE removal
                ERROR_VARIABLE removal)
if(NOT status EQUAL 0)
  string(APPEND problems "  apt-get purge kelvaro failed (${status}):\n${removal}")
endif()
installed(after)
if(after)
  string(APPEND problems "  kelvaro is still installed after apt-get purge\n")
endif()
foreach(path IN LISTS files)
  if(EXISTS ${path})
    string(APPEND problems "  ${path} is left after the package was removed\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${PACKAGE}:\n${problems}")
endif()
message(STATUS "${PACKAGE} installs with apt-get, is hardened, and removes cleanly")
