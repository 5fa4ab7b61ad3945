# cmake -DAR=<emar> -DSCRIPT=<mri script> -P ZorvWebArchive.cmake
# Runs the archiver on an MRI script (create, addlib..., save): the members of
# several archives become one archive with one symbol index.
execute_process(COMMAND ${AR} -M INPUT_FILE ${SCRIPT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${AR} -M < ${SCRIPT} failed (${rc}):\n${out}")
endif()
