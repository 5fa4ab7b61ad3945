# cmake -DPROGRAM=<file> -DDIR=<scratch folder> -DRUNS=<out1>|<out2>...
#       [-DSETUP=<command;args>] [-DARGS=<args>] [-DEMULATOR=<command>] -P run_example.cmake
# Runs PROGRAM (through EMULATOR when given: Wine for a Windows build) in a
# new, empty DIR (on Linux its settings store there too) once per entry of
# RUNS; each run must exit 0 and print that entry as its last line.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(ENV{XDG_CONFIG_HOME} ${DIR}/config)
if(SETUP)
  list(GET SETUP 0 tool)
  if(NOT tool)
    message(FATAL_ERROR "the asset's tool is missing (${tool}): scripts/install-deps.sh installs it")
  endif()
  execute_process(COMMAND ${SETUP} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "making the asset failed (${rc}): ${SETUP}")
  endif()
endif()
string(REPLACE "|" ";" runs "${RUNS}")
foreach(expect IN LISTS runs)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} WORKING_DIRECTORY ${DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ".*\n" "" last "${out}")
  if(NOT rc EQUAL 0 OR NOT last STREQUAL expect)
    message(FATAL_ERROR "${PROGRAM}: exit ${rc}, printed '${out}' (wanted '${expect}')\n${err}")
  endif()
  message(STATUS "${last}")
endforeach()
