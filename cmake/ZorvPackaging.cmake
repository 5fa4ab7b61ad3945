# CPack, over the install rules of ZorvInstall.cmake.
#   Linux:   cpack -G DEB  ->  zorv_<version>_<arch>.deb, installing into /usr
#            (libraries in the multiarch folder), its Depends worked out by
#            dpkg-shlibdeps from the libraries; ldconfig runs through a trigger.
#   Windows: cpack -G ZIP  ->  zorv-<version>-win32.zip (or -win64) holding this
#            width's install under its toolchain's folder (i686-w64-mingw32/bin,
#            lib, include), as SDL2's mingw development zip does.
# Both carry the licence, the third-party notices and the HTML reference,
# added to CPack's staging folder by cmake/package/package_docs.cmake.
set(CPACK_PACKAGE_NAME zorv)
set(CPACK_PACKAGE_VENDOR Zorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "libraries a 2D game stands on: log, settings, graphics, sound, TCP")
# Wrapped for the .deb's control file, whose lines should stay under 80.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Four small shared libraries with C headers for 2D games:\n"
  "zorvcore (a log file, a fatal stop, assertions, per-user settings),\n"
  "zorvgraph (a page-flipped display, BMP images, colour-keyed blits,\n"
  "text, screenshots), zorv_snd (WAV sounds with volume and pan) and\n"
  "zorv_net (TCP connections and a readiness wait over many of them).\n"
  "\n"
  "This package holds the libraries together with what a game builds\n"
  "against: the headers, pkg-config files, the CMake package Zorv and\n"
  "the HTML reference of every export.")
set(CPACK_PACKAGE_CONTACT "Zorv maintainers <maintainers@zorv.invalid>" CACHE STRING "Maintainer named in the packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package/package_docs.cmake)
# Read by package_docs.cmake (CPack hands it the CPACK_ variables only).
set(CPACK_ZORV_SOURCE ${PROJECT_SOURCE_DIR})
set(CPACK_ZORV_BINARY ${PROJECT_BINARY_DIR})
set(CPACK_ZORV_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_ZORV_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})

if(WIN32)
  if(DEFINED ZORV_MINGW_PREFIX)
    set(triplet ${ZORV_MINGW_PREFIX})
  else()
    set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZORV_PACKAGE_WIDTH win64)
    set(CPACK_ZORV_MACHINE x64)
  else()
    set(ZORV_PACKAGE_WIDTH win32)
    set(CPACK_ZORV_MACHINE x86)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zorv-${PROJECT_VERSION}-${ZORV_PACKAGE_WIDTH})
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/${triplet}")
  set(ZORV_PACKAGE_TRIPLET ${triplet})
  set(CPACK_ZORV_TRIPLET ${triplet})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  # The library list and ldconfig through a trigger, not maintainer scripts
  # calling it: CPack writes such scripts for any library it finds under
  # /usr/lib when it looks at the files, so package_docs.cmake works out the
  # Depends with dpkg-shlibdeps itself and the shlibs file comes from here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(shlibs "")
  get_property(libraries GLOBAL PROPERTY ZORV_LIBRARIES)
  foreach(lib IN LISTS libraries)
    string(APPEND shlibs "lib${lib} ${ZORV_SOVERSION} zorv (>= ${PROJECT_VERSION})\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/cpack-control/shlibs "${shlibs}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/cpack-control/shlibs ${PROJECT_SOURCE_DIR}/cmake/package/deb/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
