# run_keeping_install_manifest(BUILD_DIR WORK_DIR WHAT COMMAND...): runs the command in WORK_DIR
# and puts the build folder's install_manifest.txt back as it was. An installation writes that
# file anew, and it lists what the user's own `make install` installed. Stops with WHAT and the
# command's output when the command fails; the output is left in `log`.
function(run_keeping_install_manifest build_dir work_dir what)
  set(manifest ${build_dir}/install_manifest.txt)
  set(kept ${work_dir}/install_manifest.txt)
  if(EXISTS ${manifest})
    file(COPY_FILE ${manifest} ${kept})
  endif()
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${work_dir} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(EXISTS ${kept})
    file(COPY_FILE ${kept} ${manifest})
  else()
    file(REMOVE ${manifest})
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
  set(log "${output}" PARENT_SCOPE)
endfunction()
