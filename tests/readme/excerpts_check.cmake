# cmake -DDOC=<page.md> -DEXAMPLES=<examples folder> -P excerpts_check.cmake
#
# A page that walks through the examples quotes them as they are: every ```c
# block of DOC is a run of whole lines of one examples/*.c file, its snippet
# markers (lines such as `//! [draw]`) left out.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/code_blocks.cmake)
file(GLOB examples ${EXAMPLES}/*.c)
set(bodies "")
foreach(e IN LISTS examples)
  zorv_example_text(${e} body)
  string(APPEND bodies "${body}\n")
endforeach()
zorv_c_blocks(${DOC} blocks)
set(failures "")
set(count 0)
foreach(block IN LISTS blocks)
  string(FIND "\n${bodies}" "\n${block}" found)
  if(found EQUAL -1)
    string(REGEX MATCH "^[^\n]*" first "${block}")
    string(APPEND failures "  a ```c block is no part of examples/ (it starts '${first}')\n")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(failures)
  message(FATAL_ERROR "${DOC} quotes what examples/ does not hold:\n${failures}")
endif()
message(STATUS "${DOC}: its ${count} excerpts are the examples' own lines")
