# Shared build settings for every Curbside target.

add_library(curbside_warnings INTERFACE)
target_compile_options(curbside_warnings INTERFACE -Wall -Wextra)
if(CURBSIDE_SANITIZE)
  target_compile_options(curbside_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
  target_link_options(curbside_warnings INTERFACE -fsanitize=address,undefined)
endif()

# The library headers nearly every file reads, compiled once per build and shared: the standard
# library's common headers and JSON for the code, GoogleTest on top for the tests. Only headers
# of installed packages, so a file of ours that misses an include of its own still fails in the
# browser build, which compiles without them.
set(curbside_code_pch <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <optional>
                      <set> <string> <string_view> <unordered_map> <utility> <variant> <vector>
                      <nlohmann/json.hpp>)
if(CURBSIDE_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/empty.cpp CONTENT "")  # rewritten only when changed
  add_library(curbside_pch_code STATIC ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(curbside_pch_code PRIVATE curbside_warnings)
  target_precompile_headers(curbside_pch_code PRIVATE ${curbside_code_pch})
endif()

# curbside_use_pch(TARGET code|tests): TARGET's files start from those precompiled headers.
function(curbside_use_pch target kind)
  if(CURBSIDE_PCH)
    target_precompile_headers(${target} REUSE_FROM curbside_pch_${kind})
  endif()
endfunction()

# curbside_expose_headers(TARGET FOLDER): whatever links TARGET includes the headers directly in
# FOLDER (relative to the project) as <FOLDER/header.h>, and no others. Each target gets a tree of
# its own with links to just those headers, so a header of a folder a target does not link is not
# found and a wrong include fails to build.
function(curbside_expose_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# curbside_engine_library(NAME name SOURCES ... LINKS ...): one engine subsystem, included as
# <engine/folder/header.h> by everything that links it.
function(curbside_engine_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(curbside_${ARG_NAME} STATIC ${ARG_SOURCES})
  add_library(engine::${ARG_NAME} ALIAS curbside_${ARG_NAME})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  curbside_expose_headers(curbside_${ARG_NAME} ${folder})
  target_link_libraries(curbside_${ARG_NAME} PUBLIC ${ARG_LINKS} PRIVATE curbside_warnings ${ARG_PRIVATE_LINKS})
  curbside_use_pch(curbside_${ARG_NAME} code)
endfunction()

# curbside_game_library(NAME name SOURCES ... LINKS ...): one game folder, included as
# <game/name/header.h> by the folders above it. LINKS names the folders below it that it may use.
function(curbside_game_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_library(curbside_game_${ARG_NAME} STATIC ${ARG_SOURCES})
  add_library(game::${ARG_NAME} ALIAS curbside_game_${ARG_NAME})
  curbside_expose_headers(curbside_game_${ARG_NAME} game/${ARG_NAME})
  target_link_libraries(curbside_game_${ARG_NAME} PUBLIC ${ARG_LINKS} PRIVATE curbside_warnings)
  curbside_use_pch(curbside_game_${ARG_NAME} code)
endfunction()

# Test programs and their helpers include <tests/...> headers of any test folder.
set(CURBSIDE_TEST_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include/tests)
file(REMOVE_RECURSE ${CURBSIDE_TEST_INCLUDE_ROOT})
file(MAKE_DIRECTORY ${CURBSIDE_TEST_INCLUDE_ROOT})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${CURBSIDE_TEST_INCLUDE_ROOT}/tests SYMBOLIC)

if(CURBSIDE_PCH AND CURBSIDE_TESTS)
  find_package(GTest REQUIRED)
  add_library(curbside_pch_tests STATIC ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(curbside_pch_tests PRIVATE GTest::gtest GTest::gmock curbside_warnings)
  target_precompile_headers(curbside_pch_tests PRIVATE ${curbside_code_pch} <gtest/gtest.h>
                            <gmock/gmock.h>)
endif()

# curbside_test(NAME name SOURCES ... LINKS ... [LABELS ...]): one GoogleTest program, each test a ctest.
function(curbside_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock curbside_warnings)
  target_include_directories(${ARG_NAME} PRIVATE ${CURBSIDE_TEST_INCLUDE_ROOT})
  curbside_use_pch(${ARG_NAME} tests)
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
