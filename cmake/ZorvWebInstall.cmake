# What `cmake --install` puts in a prefix in the browser build, and the zip
# CPack makes of it (cpack -G ZIP: zorv-<version>-web.zip):
#   include/<header>                 the public headers, flat, and zorv_status.h
#   lib/lib<name>.a                  one archive per library holding everything
#                                    it needs: its code, its stand-in pieces,
#                                    SQLite, libsamplerate
#   lib/pkgconfig/<name>.pc          Libs carry the browser link options
#   lib/cmake/Zorv/                  find_package(Zorv): Zorv::<name> and
#                                    zorv_web_game(<target>)
#   share/zorv/web/shell.html        the page a game is linked into
#   share/zorv/web/web-serve.py      serves a game with the isolation headers
#   share/zorv/web/<piece>.js        the page's side of a library's stand-in
#                                    pieces, linked with --js-library
# Several libraries carry the same stand-in piece (zorvcore and zorv_snd both
# hold the win32 one): the linker takes each member once, from the first
# archive that defines it, and the copies are the same object.
#
# Further libraries join by calling zorv_library() (they land in the global
# ZORV_LIBRARIES). Headers kept in a folder of their own (include/zorvwin/)
# join with set_property(GLOBAL APPEND PROPERTY ZORV_WEB_HEADER_DIRS <dir>):
# each such folder installs as include/<its name>/. A library whose users
# include from such a folder (zorvwin: <windows.h>) names it in its target
# property ZORV_INCLUDE_SUBDIR, its ZORV_HEADER being one from that folder;
# its .pc and its Zorv:: target give include/<subdir> as the include path.

# The browser link options every game needs: main on a worker, shared memory,
# the settings folder in IndexedDB. The shell is the page a .html output gets;
# it mounts that folder before main, so FS stays in a game that opens no file
# itself (one over zorvwin and zorvgraph alone).
set(ZORV_WEB_LINK_OPTIONS -pthread -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sPTHREAD_POOL_SIZE=4 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web,worker -lidbfs.js -sFORCE_FILESYSTEM=1 -sMINIFY_HTML=0)
set(ZORV_WEB_SHELL ${PROJECT_SOURCE_DIR}/demo/web/shell.html)
set(ZORV_WEB_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zorv/web)

# The static archives <target> pulls in, itself first, each once.
function(zorv_web_archives target var)
  set(seen "")
  set(todo ${target})
  # Not while(todo): a list whose last entry ends in -NOTFOUND reads false.
  list(LENGTH todo left)
  while(left GREATER 0)
    list(POP_FRONT todo t)
    list(LENGTH todo left)
    if(TARGET ${t})
      get_target_property(real ${t} ALIASED_TARGET)
      if(real)
        set(t ${real})
      endif()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(APPEND seen ${t})
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(deps ${t} ${prop})
      foreach(d IN LISTS deps)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
        if(NOT d MATCHES "-NOTFOUND$")
          list(APPEND todo ${d})
        endif()
      endforeach()
      list(LENGTH todo left)
    endforeach()
  endwhile()
  set(${var} ${seen} PARENT_SCOPE)
endfunction()

function(zorv_web_install_package)
  get_property(libraries GLOBAL PROPERTY ZORV_LIBRARIES)
  set(ZORV_PACKAGE_JS_LIBRARIES "")
  set(out ${PROJECT_BINARY_DIR}/web-package)
  set(pc_options "")
  set(include_subdirs "")
  foreach(o IN LISTS ZORV_WEB_LINK_OPTIONS)
    string(APPEND pc_options " ${o}")
  endforeach()
  foreach(name IN LISTS libraries)
    zorv_web_archives(${name} archives)
    set(mri "create ${out}/lib${name}.a\n")
    foreach(a IN LISTS archives)
      string(APPEND mri "addlib $<TARGET_FILE:${a}>\n")
    endforeach()
    string(APPEND mri "save\nend\n")
    file(GENERATE OUTPUT ${out}/${name}.mri CONTENT "${mri}")
    set(files "")
    foreach(a IN LISTS archives)
      list(APPEND files $<TARGET_FILE:${a}>)
    endforeach()
    add_custom_command(OUTPUT ${out}/lib${name}.a
      COMMAND ${CMAKE_COMMAND} -E rm -f ${out}/lib${name}.a
      COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DSCRIPT=${out}/${name}.mri
        -P ${PROJECT_SOURCE_DIR}/cmake/ZorvWebArchive.cmake
      DEPENDS ${archives} ${files} ${out}/${name}.mri ${PROJECT_SOURCE_DIR}/cmake/ZorvWebArchive.cmake
      COMMENT "Packing lib${name}.a with everything it needs"
      VERBATIM)
    add_custom_target(${name}_web_archive ALL DEPENDS ${out}/lib${name}.a)
    install(FILES ${out}/lib${name}.a DESTINATION ${CMAKE_INSTALL_LIBDIR})
    get_target_property(header ${name} ZORV_HEADER)
    get_target_property(subdir ${name} ZORV_INCLUDE_SUBDIR)
    set(ZORV_PC_INCLUDE_SUBDIR "")
    if(subdir)
      # Its header comes with its folder (ZORV_WEB_HEADER_DIRS).
      set(ZORV_PC_INCLUDE_SUBDIR /${subdir})
      string(APPEND include_subdirs "set(_zorv_subdir_${name} /${subdir})\n")
    else()
      install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    endif()

    get_target_property(description ${name} ZORV_DESCRIPTION)
    set(ZORV_PC_NAME ${name})
    set(ZORV_PC_DESCRIPTION "${description}")
    file(RELATIVE_PATH ZORV_PC_TO_PREFIX /root/${ZORV_PKGCONFIG_DIR} /root)
    string(REGEX REPLACE "/$" "" ZORV_PC_TO_PREFIX "${ZORV_PC_TO_PREFIX}")
    # The page's side of the pieces it holds (--js-library files), in share/zorv/web.
    set(js_options "")
    set(js_names "")
    foreach(a IN LISTS archives)
      get_target_property(js ${a} ZORV_WEB_JS_LIBRARIES)
      foreach(f IN LISTS js)
        if(f)
          get_filename_component(js_name ${f} NAME)
          install(FILES ${f} DESTINATION ${ZORV_WEB_DATA_DIR})
          string(APPEND js_options " --js-library \${prefix}/${ZORV_WEB_DATA_DIR}/${js_name}")
          list(APPEND js_names ${js_name})
        endif()
      endforeach()
    endforeach()
    string(APPEND ZORV_PACKAGE_JS_LIBRARIES "set(_zorv_js_${name} ${js_names})\n")
    set(ZORV_PC_OPTIONS "${pc_options} --shell-file \${prefix}/${ZORV_WEB_DATA_DIR}/shell.html${js_options}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/package/zorv-web.pc.in ${out}/${name}.pc @ONLY)
    install(FILES ${out}/${name}.pc DESTINATION ${ZORV_PKGCONFIG_DIR})
  endforeach()

  install(FILES ${PROJECT_SOURCE_DIR}/include/zorv_status.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  get_property(header_dirs GLOBAL PROPERTY ZORV_WEB_HEADER_DIRS)
  foreach(dir IN LISTS header_dirs)
    install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endforeach()

  set(ZORV_PACKAGE_LIBRARIES ${libraries})
  set(ZORV_PACKAGE_INCLUDE_SUBDIRS "${include_subdirs}")
  string(REPLACE ";" " " ZORV_WEB_LINK_OPTIONS_TEXT "${ZORV_WEB_LINK_OPTIONS}")
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/ZorvWebConfig.cmake.in
    ${out}/ZorvConfig.cmake INSTALL_DESTINATION ${ZORV_CMAKE_DIR}
    PATH_VARS ZORV_WEB_DATA_DIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
  write_basic_package_version_file(${out}/ZorvConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${out}/ZorvConfig.cmake ${out}/ZorvConfigVersion.cmake DESTINATION ${ZORV_CMAKE_DIR})
  install(FILES ${ZORV_WEB_SHELL} DESTINATION ${ZORV_WEB_DATA_DIR})
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/web-serve.py DESTINATION ${ZORV_WEB_DATA_DIR})

  set(CPACK_PACKAGE_NAME zorv)
  set(CPACK_PACKAGE_VENDOR Zorv)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zorv-${PROJECT_VERSION}-web)
  # The zip holds the prefix itself: include/, lib/, share/ at its top.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
endfunction()
