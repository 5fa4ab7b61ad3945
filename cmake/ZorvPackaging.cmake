# CPack, over the install rules of ZorvInstall.cmake.
#   Linux:   cpack -G DEB  ->  zorv_<version>_<arch>.deb, installing into /usr,
#            its Depends worked out by dpkg-shlibdeps from the libraries.
#   Windows: cpack -G ZIP  ->  zorv-<version>-windows.zip holding one folder per
#            width, named by the toolchain (i686-w64-mingw32/bin, lib, include),
#            as SDL2's mingw development zip does. ZORV_PACKAGE_ALSO names the
#            build folders of further widths to put beside this one.
set(CPACK_PACKAGE_NAME zorv)
set(CPACK_PACKAGE_VENDOR Zorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zorv: four small libraries with C headers that a 2D game stands on (core, graphics, sound, network)")
set(CPACK_PACKAGE_DESCRIPTION
  "Headers, shared libraries, pkg-config files and the CMake package Zorv for zorvcore (log, settings), zorvgraph (display, images, blits, text), zorv_snd (WAV sounds) and zorv_net (TCP).")
set(CPACK_PACKAGE_CONTACT "Zorv maintainers <maintainers@zorv.invalid>" CACHE STRING "Maintainer named in the packages")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  if(DEFINED ZORV_MINGW_PREFIX)
    set(triplet ${ZORV_MINGW_PREFIX})
  else()
    set(triplet ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  endif()
  set(ZORV_PACKAGE_ALSO "" CACHE STRING
    "Further mingw build folders (e.g. the other width), each packed under its own toolchain folder")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zorv-${PROJECT_VERSION}-windows)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/${triplet}")
  set(ZORV_PACKAGE_TRIPLETS ${triplet})
  foreach(other IN LISTS ZORV_PACKAGE_ALSO)
    # The other build's toolchain folder name, from its own cache.
    load_cache(${other} READ_WITH_PREFIX other_ ZORV_PACKAGE_TRIPLET)
    if(NOT other_ZORV_PACKAGE_TRIPLET)
      message(FATAL_ERROR "ZORV_PACKAGE_ALSO: ${other} is not a configured mingw build of Zorv")
    endif()
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${other};${PROJECT_NAME};ALL;/${other_ZORV_PACKAGE_TRIPLET}")
    list(APPEND ZORV_PACKAGE_TRIPLETS ${other_ZORV_PACKAGE_TRIPLET})
  endforeach()
  set(ZORV_PACKAGE_TRIPLET ${triplet} CACHE INTERNAL "The folder this build's files take in the Windows zip")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A shlibs file and the ldconfig trigger, for libraries with a soname.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()
include(CPack)
