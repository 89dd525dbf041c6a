# Runs EXE with ARGS and checks its exit status and that its error output matches PATTERN.
execute_process(COMMAND ${EXE} ${ARGS} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "expected exit status ${STATUS}, got ${status}\n${out}\n${err}")
endif()
if(NOT err MATCHES "${PATTERN}")
  message(FATAL_ERROR "expected the error output to match '${PATTERN}', got:\n${err}")
endif()
