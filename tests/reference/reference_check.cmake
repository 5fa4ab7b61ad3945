# cmake -DROOT=<project root> -DDIR=<scratch folder> [-DFILE=<path> -DFROM=<text> -DTO=<text>]
#       -P reference_check.cmake
# Builds the reference from a copy of what it is made of, with FROM replaced
# by TO in FILE (relative to the root) when given ("\n" in them a line break),
# and prints docs.sh's output; a failing docs.sh ends the script with an error.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${DIR})
foreach(part CMakeLists.txt docs/reference docs/cheatsheet.md common examples include scripts/docs.sh
             scripts/check-reference.py)
  get_filename_component(into ${DIR}/${part} DIRECTORY)
  file(COPY ${ROOT}/${part} DESTINATION ${into})
endforeach()
foreach(library core graphics sound network)
  file(COPY ${ROOT}/${library}/include ${ROOT}/${library}/src ${ROOT}/${library}/exports.txt
       DESTINATION ${DIR}/${library})
endforeach()
if(FILE)
  string(REPLACE "\\n" "\n" FROM "${FROM}")
  string(REPLACE "\\n" "\n" TO "${TO}")
  file(READ ${DIR}/${FILE} text)
  string(FIND "${text}" "${FROM}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FILE} holds no '${FROM}': the case no longer edits anything")
  endif()
  string(REPLACE "${FROM}" "${TO}" text "${text}")
  file(WRITE ${DIR}/${FILE} "${text}")
endif()
execute_process(COMMAND ${DIR}/scripts/docs.sh ${DIR}/out RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "docs.sh failed (${rc})")
endif()
