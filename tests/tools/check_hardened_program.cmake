# check_hardened_program(PROGRAM NAME): the program as the package installs it, hardened as
# hardening-check sees it (control-flow protection cannot be had with bookworm's C library, whose
# start files carry no marking) and loading the shared C++ run-time. What is wrong is added to
# the caller's `problems`, NAME saying which program.
function(check_hardened_program program name)
  execute_process(COMMAND hardening-check --nocfprotection ${program} RESULT_VARIABLE status
                  OUTPUT_VARIABLE report ERROR_VARIABLE report)
  string(REGEX MATCHALL "[^\n]*: no[^\n]*" missing "${report}")
  list(FILTER missing EXCLUDE REGEX "\\(ignored\\)$")
  if(NOT status EQUAL 0 OR missing)
    string(APPEND problems "  hardening-check --nocfprotection (${status}):\n${report}")
  endif()
  execute_process(COMMAND ldd ${program} OUTPUT_VARIABLE linked ERROR_VARIABLE linked)
  if(NOT linked MATCHES "libstdc\\+\\+\\.so\\.6 => /")
    string(APPEND problems "  ${name} does not load the shared libstdc++.so.6:\n${linked}")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()
