# cmake -DREADME=<README.md> -DEXAMPLES=<examples folder> -P readme_check.cmake
#
# The README's programs are the files under examples/, shown whole: each
# examples/*.c is the exact text of one ```c block, and every ```c block that
# holds a main() or a WinMain() is one of those files. The reference's snippet
# markers, lines of their own such as `//! [draw]`, are not shown.
cmake_minimum_required(VERSION 3.20)
file(GLOB examples RELATIVE ${EXAMPLES} ${EXAMPLES}/*.c)
if(NOT examples)
  message(FATAL_ERROR "no examples in ${EXAMPLES}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/code_blocks.cmake)
zorv_c_blocks(${README} blocks)

set(failures "")
set(shown "")
foreach(name IN LISTS examples)
  zorv_example_text(${EXAMPLES}/${name} body)
  list(FIND blocks "${body}" at)
  if(at EQUAL -1)
    string(APPEND failures "  the README shows no ```c block equal to examples/${name}\n")
  else()
    list(APPEND shown ${at})
  endif()
endforeach()
set(i 0)
foreach(block IN LISTS blocks)
  list(FIND shown ${i} at)
  if(at EQUAL -1 AND block MATCHES "int main\\(|WinMain\\(")
    string(REGEX MATCH "^[^\n]*" first "${block}")
    string(APPEND failures "  the README shows a program that is not a file under examples/ (it starts '${first}')\n")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
if(failures)
  message(FATAL_ERROR "${README} and ${EXAMPLES} differ:\n${failures}")
endif()
list(JOIN examples ", " joined)
message(STATUS "the README shows ${joined} as they are")
