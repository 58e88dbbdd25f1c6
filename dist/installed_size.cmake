# Run by cpack once it has built the package: the package's Installed-Size
# set as dpkg counts it (installed_size.sh).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/installed_size.sh" "${package}"
                    RESULT_VARIABLE fixed)
    if(NOT fixed EQUAL 0)
      message(FATAL_ERROR "cannot set the Installed-Size of ${package}")
    endif()
  endif()
endforeach()
