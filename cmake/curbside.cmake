# Shared build settings for every Curbside target.

add_library(curbside_warnings INTERFACE)
target_compile_options(curbside_warnings INTERFACE -Wall -Wextra)
if(CURBSIDE_SANITIZE)
  target_compile_options(curbside_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
  target_link_options(curbside_warnings INTERFACE -fsanitize=address,undefined)
endif()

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
endfunction()

# curbside_game_library(NAME name SOURCES ... LINKS ...): one game folder, included as
# <game/name/header.h> by the folders above it. LINKS names the folders below it that it may use.
function(curbside_game_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_library(curbside_game_${ARG_NAME} STATIC ${ARG_SOURCES})
  add_library(game::${ARG_NAME} ALIAS curbside_game_${ARG_NAME})
  curbside_expose_headers(curbside_game_${ARG_NAME} game/${ARG_NAME})
  target_link_libraries(curbside_game_${ARG_NAME} PUBLIC ${ARG_LINKS} PRIVATE curbside_warnings)
endfunction()

# Test programs and their helpers include <tests/...> headers of any test folder.
set(CURBSIDE_TEST_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include/tests)
file(REMOVE_RECURSE ${CURBSIDE_TEST_INCLUDE_ROOT})
file(MAKE_DIRECTORY ${CURBSIDE_TEST_INCLUDE_ROOT})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${CURBSIDE_TEST_INCLUDE_ROOT}/tests SYMBOLIC)

# curbside_test(NAME name SOURCES ... LINKS ... [LABELS ...]): one GoogleTest program, each test a ctest.
function(curbside_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gtest_main GTest::gmock curbside_warnings)
  target_include_directories(${ARG_NAME} PRIVATE ${CURBSIDE_TEST_INCLUDE_ROOT})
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
