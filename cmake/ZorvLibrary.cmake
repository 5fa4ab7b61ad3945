# zorv_library(<name> API <macro> EXPORTS <file> HEADER <file> DESCRIPTION <text>
#              SOURCES <src>...
#              STANDIN <targets>... [WIN32_LIBS <libs>...] [LIBS_PRIVATE <flags>...])
#
# Builds one shipped library from one set of sources:
#   <name>_impl   object library: the library code, compiled once
#   <name>        the shared library: <name>_impl over the platform stand-in
#                 (Linux) or the real platform (Windows, WIN32_LIBS); in the
#                 browser build a static library that carries its stand-in
#   <name>_objects static library: <name>_impl without a platform; tests link
#                 it with a fake (zfake_<area>) or the stand-in (zplat_<area>)
# EXPORTS names a file with one exported name per line; it is the only thing
# the shared library makes visible (version script on Linux, dllexport on
# Windows, checked by tests/exports).
# Installed (cmake/ZorvInstall.cmake): the shared library, HEADER, a pkg-config
# file whose Libs.private holds LIBS_PRIVATE (Linux) or WIN32_LIBS (Windows),
# and on Windows the import library and the DLL's .def file. Zorv::<name> is
# the same target in the build tree and in the installed package.

# zorv_version_script(<target> <exports file>): the shared library makes
# visible the names of the file (one a line) and nothing else, and leaves no
# symbol unresolved.
function(zorv_version_script name exports)
  set(vs ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(STRINGS ${exports} names REGEX "^[A-Za-z_]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})  # an edited list reconfigures
  set(body "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND body "    ${n};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${vs} CONTENT "${body}" @ONLY)  # unchanged names: nothing relinks
  target_link_options(${name} PRIVATE "-Wl,--version-script=${vs}")
  # Every symbol resolved at link time; but clang links the sanitizer runtime
  # into the executable only, so its libraries leave those symbols to it.
  if(NOT (ZORV_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${vs})
endfunction()

function(zorv_library name)
  cmake_parse_arguments(Z "" "API;EXPORTS;HEADER;DESCRIPTION" "SOURCES;STANDIN;WIN32_LIBS;LIBS_PRIVATE" ${ARGN})

  add_library(${name}_impl OBJECT ${Z_SOURCES})
  target_include_directories(${name}_impl PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${PROJECT_SOURCE_DIR}/platform/include)
  target_include_directories(${name}_impl PRIVATE ${PROJECT_SOURCE_DIR}/common)
  target_compile_options(${name}_impl PRIVATE ${ZORV_OWN_WARNINGS})
  if(WIN32)
    target_compile_definitions(${name}_impl PUBLIC "${Z_API}=__declspec(dllexport)")
  else()
    target_compile_definitions(${name}_impl PUBLIC "${Z_API}=__attribute__((visibility(\"default\")))")
    target_compile_options(${name}_impl PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  endif()

  if(EMSCRIPTEN)
    # The browser links statically: <name> carries its stand-in along.
    add_library(${name} STATIC $<TARGET_OBJECTS:${name}_impl>)
    target_link_libraries(${name} PUBLIC ${Z_STANDIN})
  else()
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_impl>)
  endif()
  add_library(Zorv::${name} ALIAS ${name})
  target_include_directories(${name} INTERFACE
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name})
  # The browser build has no shared library: it installs one archive per
  # library, packed with its stand-in (cmake/ZorvWebInstall.cmake).
  if(WIN32)
    # The .def file lets a Visual C++ user make an import library (lib /def);
    # the linker writes what the DLL really exports, DATA marks included.
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
    target_link_libraries(${name} PRIVATE ${Z_WIN32_LIBS})
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols
      "-Wl,--output-def,${def}.exports")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DIN=${def}.exports -DOUT=${def} -DDLL=$<TARGET_FILE_NAME:${name}>
        -P ${PROJECT_SOURCE_DIR}/cmake/ZorvDefFile.cmake
      VERBATIM)
  elseif(NOT EMSCRIPTEN)
    zorv_version_script(${name} ${Z_EXPORTS})
    target_link_libraries(${name} PRIVATE ${Z_STANDIN})
    set_target_properties(${name} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${ZORV_SOVERSION})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZORV_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY ZORV_EXPORTS_FILE ${Z_EXPORTS})
  get_filename_component(header ${Z_HEADER} ABSOLUTE)
  set_target_properties(${name} PROPERTIES ZORV_HEADER ${header} ZORV_DESCRIPTION "${Z_DESCRIPTION}")
  if(WIN32)
    zorv_install_library(${name} HEADER ${Z_HEADER} DESCRIPTION "${Z_DESCRIPTION}" DEF ${def} LIBS_PRIVATE ${Z_WIN32_LIBS})
  elseif(NOT EMSCRIPTEN)
    zorv_install_library(${name} HEADER ${Z_HEADER} DESCRIPTION "${Z_DESCRIPTION}" LIBS_PRIVATE ${Z_LIBS_PRIVATE})
  endif()

  add_library(${name}_objects STATIC $<TARGET_OBJECTS:${name}_impl>)
  target_include_directories(${name}_objects PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/src
    ${PROJECT_SOURCE_DIR}/platform/include ${PROJECT_SOURCE_DIR}/common)

  if(WIN32)
    target_link_libraries(${name}_objects PUBLIC ${Z_WIN32_LIBS})
  endif()
endfunction()
