# Runs EXE with ARGS on an empty data folder WORK (a first launch every time); fails on a
# non-zero exit.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${EXE} --headless --data-dir ${WORK} ${ARGS}
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\n${out}\n${err}")
endif()
