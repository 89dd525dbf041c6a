# The browser build: what the desktop build finds as Debian packages, found instead among the
# libraries cmake/web/deps built for emscripten (CURBSIDE_WEB_DEPS), emscripten's own OpenAL and
# WebGL 2, and the host's header-only libraries (JSON, CLI11, GLM) by their own folders only.

set(CURBSIDE_WEB_DEPS "" CACHE PATH "Prefix of the browser's libraries (scripts/web builds them)")
if(NOT EXISTS "${CURBSIDE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "the browser's libraries are not in CURBSIDE_WEB_DEPS (\"${CURBSIDE_WEB_DEPS}\"); "
                      "scripts/web builds them")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${CURBSIDE_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${CURBSIDE_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${CURBSIDE_WEB_DEPS}/lib/pkgconfig:${CMAKE_BINARY_DIR}/web/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# emscripten's OpenAL lives in its own runtime; the audio layer finds it under the usual name.
file(WRITE ${CMAKE_BINARY_DIR}/web/pkgconfig/openal.pc
     "Name: openal\nDescription: emscripten's OpenAL\nVersion: 1.1\nLibs: -lopenal\nCflags:\n")

# The host's header-only libraries, each by its own folder: /usr/include as a whole would put the
# host's C library ahead of emscripten's.
set(web_headers ${CMAKE_BINARY_DIR}/web/include)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir nlohmann CLI glm)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing; scripts/setup-deps installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
endforeach()
add_library(curbside_web_headers INTERFACE)
target_include_directories(curbside_web_headers SYSTEM INTERFACE ${web_headers})
add_library(nlohmann_json::nlohmann_json ALIAS curbside_web_headers)
add_library(CLI11::CLI11 ALIAS curbside_web_headers)
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${CURBSIDE_WEB_DEPS}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${CURBSIDE_WEB_DEPS}/include)

# libc++ 13 of Debian's emscripten has coroutines only as std::experimental; web/compat gives
# them their standard names.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/web/compat/linux_extras.h")
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/compat)
add_link_options(-fexceptions)

# SDL2_image decodes PNG and JPEG with the stb decoder its source carries; its installed config
# still asks for libjpeg, which the browser build has no use for.
add_library(JPEG::JPEG INTERFACE IMPORTED)

# Our SDL2, not the sdl2-config.cmake emscripten's sysroot carries for its downloadable port.
# The static-only installs name their targets *-static; the engine links the plain names.
foreach(name SDL2 SDL2_image SDL2_ttf)
  set(${name}_DIR ${CURBSIDE_WEB_DEPS}/lib/cmake/${name} CACHE PATH "" FORCE)
endforeach()
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_ttf REQUIRED)
foreach(name SDL2_image SDL2_ttf)
  if(NOT TARGET ${name}::${name})
    add_library(${name}::${name} INTERFACE IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${name}::${name}-static)
  endif()
endforeach()
