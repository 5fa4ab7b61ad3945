# Test executables: GoogleTest under CTest.
# On Linux Debian's libgtest-dev; in the Windows cross-build GoogleTest is built
# from its sources with the cross compiler (ZORV_GTEST_SOURCE) and the tests run
# through CMAKE_CROSSCOMPILING_EMULATOR (wine); the browser build does the
# same with emcc and runs them under node.
if(WIN32 OR EMSCRIPTEN)
  set(ZORV_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross-build")
  if(EXISTS ${ZORV_GTEST_SOURCE}/CMakeLists.txt)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ZORV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest 1.11 and later define the GTest:: names themselves.
    foreach(t gtest gtest_main gmock)
      if(NOT TARGET GTest::${t})
        add_library(GTest::${t} ALIAS ${t})
      endif()
    endforeach()
    set(ZORV_HAVE_GTEST ON)
  else()
    set(ZORV_HAVE_GTEST OFF)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(ZORV_HAVE_GTEST ON)
endif()

# zorv_test(<name> SOURCES <src>... LIBS <libs>... [LABELS <labels>...] [ENV <VAR=value>...]
#           [NO_MAIN] [RUN_APART <gtest filter>])
#   NO_MAIN: the sources bring their own main()
#   RUN_APART: cases that need a set-up of their own and have their own
#     add_test; on Linux they are not discovered as well (each would only skip)
function(zorv_test name)
  cmake_parse_arguments(Z "NO_MAIN" "RUN_APART" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT ZORV_HAVE_GTEST)
    return()
  endif()
  # In the browser build only the libraries over their stand-in are tested:
  # the fakes' suites test the same code as the native build does.
  if(EMSCRIPTEN AND NOT "integration" IN_LIST Z_LABELS)
    return()
  endif()
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_LIBS} GTest::gtest)
  if(NOT Z_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(EMSCRIPTEN)
    # Node's own file system (the store in a real folder), memory that grows, and
    # main on a worker, so the libraries' blocking calls and threads run as natively.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1
      -sPTHREAD_POOL_SIZE=8 --pre-js ${PROJECT_SOURCE_DIR}/tests/support/node_env.js)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/node_env.js)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${Z_LABELS}" ENVIRONMENT "${Z_ENV}")
  elseif(WIN32)
    target_link_options(${name} PRIVATE -static)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${Z_LABELS}" ENVIRONMENT "${Z_ENV}")
    # The DLLs sit beside their own targets; Wine finds them through WINEPATH.
  else()
    # Each case by its own name: the value behind a named case would only add
    # gtest's bytes of the parameter ("# GetParam() = 72-byte object <08-D1 ...>").
    set(filter "")
    if(Z_RUN_APART)
      set(filter TEST_FILTER "-${Z_RUN_APART}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES ${filter}
      PROPERTIES LABELS "${Z_LABELS}" ENVIRONMENT "${Z_ENV}")
  endif()
endfunction()

# zorv_failure_says_why(<name> TEST <target> FILTER <gtest filter> AREA <area> SAID <regex>
#                       [ENV <VAR=value>...])
# One case of an integration test, run again to show the debug channel on both
# targets: the failure's line on stderr with ZORV_DEBUG=<area> on Linux, and
# under Wine through OutputDebugStringA to Wine's own debugstr channel. SAID is
# the line without its "zorv: " prefix.
function(zorv_failure_says_why name)
  cmake_parse_arguments(Z "" "TEST;FILTER;AREA;SAID" "ENV" ${ARGN})
  if(NOT TARGET ${Z_TEST})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${Z_TEST} --gtest_filter=${Z_FILTER})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES LABELS integration ENVIRONMENT "${Z_ENV};WINEDEBUG=+debugstr"
      PASS_REGULAR_EXPRESSION ":debugstr:OutputDebugStringA \"${Z_SAID}" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  else()
    set_tests_properties(${name} PROPERTIES LABELS integration ENVIRONMENT "${Z_ENV};ZORV_DEBUG=${Z_AREA}"
      PASS_REGULAR_EXPRESSION "zorv: ${Z_SAID}" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
  endif()
endfunction()
