# Fails when engine/, game/ or app/ call system( or popen(: programs are started with argument
# vectors only. Run as: cmake -DSOURCE_ROOT=<repo> -P no_shell_calls.cmake
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

set(found "")
foreach(area engine game app)
  file(GLOB_RECURSE sources "${SOURCE_ROOT}/${area}/*.cpp" "${SOURCE_ROOT}/${area}/*.h")
  foreach(source IN LISTS sources)
    # A call with an argument, not through a member: `T* system() const` or `world.system(x)` is
    # some other function of that name.
    file(STRINGS "${source}" hits REGEX "(^|[^A-Za-z0-9_.>])(system|popen)[ \t]*\\([ \t]*([^) \t]|$)")
    # Comment lines only talk about such calls ("the input system (installed ...").
    list(FILTER hits EXCLUDE REGEX "^[ \t]*//")
    if(hits)
      file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${source}")
      string(APPEND found "  ${shown}: ${hits}\n")
    endif()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "system( or popen( found; start programs with posix_spawnp instead:\n${found}")
endif()
