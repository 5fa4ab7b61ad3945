# What `cmake --install` puts in a prefix, and the packages CPack makes of it:
#   include/<header>                       the four public headers, flat, and
#                                          zorv_status.h (results as text, header only)
#   include/zorvwin/windows.h ...          zorvwin's, in a folder of their own (Linux)
#   lib/lib<name>.so.<version>, .so.1, .so (Linux)
#   bin/<name>.dll, lib/lib<name>.dll.a, lib/<name>.def (Windows)
#   lib/pkgconfig/<name>.pc, lib/cmake/Zorv/  (ZorvConfig.cmake: Zorv::<name>)
# Nothing else installs: tests, fakes, stand-ins, benchmarks and the demo have
# no install rules. Every installed file finds the others by relative path
# (${pcfiledir}, CMake's own import prefix), so a prefix can be moved.
include(CMakePackageConfigHelpers)

set(ZORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorv)
set(ZORV_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# zorv_install_library(<name> HEADER <file>... DESCRIPTION <text> [DEF <file>]
#                      [INCLUDE_SUBDIR <folder>] [LIBS_PRIVATE <flags or Windows libraries>...])
# INCLUDE_SUBDIR: the headers go into include/<folder>/, which the .pc file's
# cflags name (zorvwin's <windows.h> must not shadow other software's).
function(zorv_install_library name)
  cmake_parse_arguments(Z "" "DESCRIPTION;DEF;INCLUDE_SUBDIR" "HEADER;LIBS_PRIVATE" ${ARGN})
  install(TARGETS ${name} EXPORT ZorvTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(ZORV_PC_INCLUDE_SUBDIR "")
  if(Z_INCLUDE_SUBDIR)
    set(ZORV_PC_INCLUDE_SUBDIR /${Z_INCLUDE_SUBDIR})
  endif()
  install(FILES ${Z_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}${ZORV_PC_INCLUDE_SUBDIR})
  if(Z_DEF)
    install(FILES ${Z_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()

  # Windows libraries come by name (ddraw), Linux ones as linker flags.
  set(private "")
  foreach(lib IN LISTS Z_LIBS_PRIVATE)
    if(NOT lib MATCHES "^-")
      set(lib -l${lib})
    endif()
    list(APPEND private ${lib})
  endforeach()
  list(JOIN private " " ZORV_PC_LIBS_PRIVATE)
  set(ZORV_PC_NAME ${name})
  set(ZORV_PC_DESCRIPTION "${Z_DESCRIPTION}")
  # From the .pc file's folder up to the prefix, whatever the library folder
  # is called (lib, lib/x86_64-linux-gnu).
  file(RELATIVE_PATH ZORV_PC_TO_PREFIX /root/${ZORV_PKGCONFIG_DIR} /root)
  string(REGEX REPLACE "/$" "" ZORV_PC_TO_PREFIX "${ZORV_PC_TO_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/package/zorv.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc DESTINATION ${ZORV_PKGCONFIG_DIR})
endfunction()

# After every library: the CMake package and CPack's settings.
function(zorv_install_package)
  get_property(libraries GLOBAL PROPERTY ZORV_LIBRARIES)
  install(FILES ${PROJECT_SOURCE_DIR}/include/zorv_status.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT ZorvTargets NAMESPACE Zorv:: DESTINATION ${ZORV_CMAKE_DIR})
  set(ZORV_PACKAGE_LIBRARIES ${libraries})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/ZorvConfig.cmake.in
    ${PROJECT_BINARY_DIR}/ZorvConfig.cmake INSTALL_DESTINATION ${ZORV_CMAKE_DIR})
  # The version check also refuses a package of the other pointer width.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZorvConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/ZorvConfig.cmake ${PROJECT_BINARY_DIR}/ZorvConfigVersion.cmake
    DESTINATION ${ZORV_CMAKE_DIR})
endfunction()
