# Shared build settings for every Curbside target.

add_library(curbside_warnings INTERFACE)
target_compile_options(curbside_warnings INTERFACE -Wall -Wextra)
if(CURBSIDE_SANITIZE)
  target_compile_options(curbside_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
  target_link_options(curbside_warnings INTERFACE -fsanitize=address,undefined)
endif()

# curbside_engine_library(NAME name SOURCES ... LINKS ...): one engine subsystem, included as
# <engine/NAME/header.h> by everything above it.
function(curbside_engine_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(curbside_${ARG_NAME} STATIC ${ARG_SOURCES})
  add_library(engine::${ARG_NAME} ALIAS curbside_${ARG_NAME})
  target_include_directories(curbside_${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(curbside_${ARG_NAME} PUBLIC ${ARG_LINKS} PRIVATE curbside_warnings ${ARG_PRIVATE_LINKS})
endfunction()

# curbside_test(NAME name SOURCES ... LINKS ... [LABELS ...]): one GoogleTest program, each test a ctest.
function(curbside_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock curbside_warnings)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  set(environment "")
  if(CURBSIDE_SANITIZE AND "display" IN_LIST ARG_LABELS)
    # The GL drivers and D-Bus that SDL loads keep allocations for the life of the process.
    set(environment ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  gtest_discover_tests(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}" ${environment} DISCOVERY_TIMEOUT 60)
endfunction()
