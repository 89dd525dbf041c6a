# A game started on a data folder another game holds: the lock is held here by flock(1), as a
# running game holds it; curbside must say so and exit 1 without touching the folder's store.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND flock ${WORK}/instance.lock ${EXE} --headless --frames 1 --data-dir ${WORK}
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "expected exit status 1, got ${status}\n${out}\n${err}")
endif()
if(NOT err MATCHES "curbside: the data folder \"[^\"]*\" is in use by another game")
  message(FATAL_ERROR "expected the in-use line, got:\n${err}")
endif()
if(EXISTS ${WORK}/prefs.db)
  message(FATAL_ERROR "the second game opened the store it was kept from")
endif()
