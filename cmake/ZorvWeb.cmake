# The browser build (emcmake cmake): what differs from Linux.
#   - every object is built with -pthread, since the game's main runs on a
#     worker and the mixer on a thread of its own, all in one shared memory;
#   - SQLite and libsamplerate, which emscripten's cache lacks, are compiled
#     from Debian's source packages that scripts/install-web.sh unpacks into
#     ZORV_WEB_SRC; without them the libraries needing them switch off;
#   - no SDL: the canvas and webaudio backends take its place.
# Debian's emcc 3.1.6 loads node-acorn, which a node from elsewhere does not
# find by itself.
set(zorv_web_default /usr/local/src/zorv-web)
if(DEFINED ENV{ZORV_WEB_SRC})
  set(zorv_web_default $ENV{ZORV_WEB_SRC})
endif()
set(ZORV_WEB_SRC ${zorv_web_default} CACHE PATH "Debian's sqlite3 and libsamplerate sources (scripts/install-web.sh)")
# Every link goes through `cmake -E env NODE_PATH=...`, as the configure did.
if(EXISTS /usr/share/nodejs/acorn AND NOT "$ENV{NODE_PATH}" MATCHES "/usr/share/nodejs")
  set(ENV{NODE_PATH} "/usr/share/nodejs:$ENV{NODE_PATH}")
endif()
foreach(lang C CXX)
  set(CMAKE_${lang}_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=$ENV{NODE_PATH}")
endforeach()
set(ZORV_EXAMPLES OFF CACHE BOOL "" FORCE)
set(ZORV_BENCH OFF CACHE BOOL "" FORCE)
add_compile_options(-pthread)
add_link_options(-pthread)

file(GLOB zorv_web_sqlite ${ZORV_WEB_SRC}/sqlite3-*/amalgamation/sqlite3.c)
if(zorv_web_sqlite)
  list(GET zorv_web_sqlite 0 zorv_web_sqlite)
  get_filename_component(dir ${zorv_web_sqlite} DIRECTORY)
  add_library(zorv_web_sqlite3 STATIC ${zorv_web_sqlite})
  target_include_directories(zorv_web_sqlite3 SYSTEM PUBLIC ${dir})
  # One connection per thread at a time, no extensions to load, no shell.
  target_compile_definitions(zorv_web_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DEFAULT_MEMSTATUS=0)
  target_compile_options(zorv_web_sqlite3 PRIVATE -w)
  add_library(SQLite::SQLite3 ALIAS zorv_web_sqlite3)
else()
  message(STATUS "No SQLite sources under ${ZORV_WEB_SRC} (scripts/install-web.sh): zorvcore is off")
endif()

file(GLOB zorv_web_src ${ZORV_WEB_SRC}/libsamplerate-*/src/samplerate.c)
if(zorv_web_src)
  list(GET zorv_web_src 0 zorv_web_src)
  get_filename_component(dir ${zorv_web_src} DIRECTORY)
  add_library(zorv_web_samplerate STATIC ${dir}/samplerate.c ${dir}/src_linear.c ${dir}/src_sinc.c ${dir}/src_zoh.c)
  target_include_directories(zorv_web_samplerate SYSTEM PUBLIC ${dir}/../include)
  target_compile_definitions(zorv_web_samplerate PRIVATE ENABLE_SINC_FAST_CONVERTER HAVE_STDBOOL_H=1 PACKAGE="libsamplerate" VERSION="0.2.2")
  # The mixer asks for the fastest converter only; the others' tables stay out.
  target_compile_options(zorv_web_samplerate PRIVATE -w)
  add_library(PkgConfig::SAMPLERATE ALIAS zorv_web_samplerate)
else()
  message(STATUS "No libsamplerate sources under ${ZORV_WEB_SRC} (scripts/install-web.sh): zorv_snd is off")
endif()

# emcmake names node with a flag that node 18 and later refuse: the tests run
# under plain node, whose WebAssembly threads need no flag.
find_program(ZORV_NODE NAMES node nodejs)
if(ZORV_NODE)
  # Node 18 and later have fetch, which emcc 3.1.6 then asks for the .wasm by
  # file path and fails: the tests read it from the disk instead.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORV_NODE} --no-experimental-fetch CACHE STRING "What runs the tests" FORCE)
endif()

# zorv_web_js_library(<target> <file>): the page's side of <target>, functions
# in <file> (emscripten's --js-library), which every program linking <target>
# links too. The installed package carries the file (ZorvWebInstall.cmake).
function(zorv_web_js_library target file)
  get_filename_component(file ${file} ABSOLUTE)
  target_link_options(${target} INTERFACE "SHELL:--js-library ${file}")
  set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${file})
  set_property(TARGET ${target} APPEND PROPERTY ZORV_WEB_JS_LIBRARIES ${file})
endfunction()
