# A level played at the default log level prints nothing to the terminal; curbside.log in the data
# folder holds the run's lines.
file(REMOVE_RECURSE ${DATA})
execute_process(COMMAND ${EXE} --headless --level 3 --autopilot --frames 900 --data-dir ${DATA}
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
if(NOT "${err}${out}" STREQUAL "")
  message(FATAL_ERROR "the terminal got:\n${err}${out}")
endif()
file(READ ${DATA}/curbside.log log)
if(NOT log MATCHES "curbside: ran 900 frames")
  message(FATAL_ERROR "curbside.log lacks the run's lines:\n${log}")
endif()
