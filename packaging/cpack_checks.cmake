# Read by cpack before it builds the package. The package's dependencies are worked out by
# dpkg-shlibdeps, which tells the binaries by what file says of them; without the two the
# package would name libcups2 alone.
foreach(tool_and_package dpkg-shlibdeps:dpkg-dev file:file)
  string(REPLACE ":" ";" tool_and_package ${tool_and_package})
  list(GET tool_and_package 0 tool)
  list(GET tool_and_package 1 package)
  find_program(KELVARO_TOOL_${tool} ${tool})
  if(NOT KELVARO_TOOL_${tool})
    message(FATAL_ERROR "Building the package needs ${tool}, from the Debian package ${package}.")
  endif()
endforeach()
