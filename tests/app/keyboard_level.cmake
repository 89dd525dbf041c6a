# Plays SCRIPT in LEVEL headless, as a player at the keyboard would (no autopilot), and checks
# that the level completes with the vehicle stopped within LIMIT metres of the bay's centre, as
# the parking gauge read it when the bay took the vehicle.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${SCRIPT} lines)
string(APPEND lines "{\"dump\": \"${WORK}/state.json\"}\n")
file(WRITE ${WORK}/script.jsonl "${lines}")
execute_process(COMMAND ${EXE} --headless --level ${LEVEL} --data-dir ${WORK}/data
                        --script ${WORK}/script.jsonl
                RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "level ${LEVEL} by keys: exit status ${status}\n${out}\n${err}")
endif()
file(READ ${WORK}/state.json state)
string(JSON reading ERROR_VARIABLE missing GET "${state}" texts Canvas/Hud/ParkingGauge/Reading)
if(missing)
  message(FATAL_ERROR "level ${LEVEL} by keys: no parking gauge reading in the dump (${missing})")
endif()
string(REGEX MATCH "^[0-9]+\\.[0-9]+" metres "${reading}")
if(metres STREQUAL "" OR metres GREATER ${LIMIT})
  message(FATAL_ERROR "level ${LEVEL} by keys: stopped ${reading} from the bay's centre, over ${LIMIT} m")
endif()
message(STATUS "level ${LEVEL} by keys: completed, ${reading} from the bay's centre")
