# Installs into PREFIX, checks the desktop files are there, and runs the installed game headless
# from another folder; an installed game reads the content installed beside it.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "install failed: ${status}")
endif()
foreach(file bin/curbside share/applications/com.curbside.game.desktop share/metainfo/com.curbside.game.metainfo.xml
             share/icons/hicolor/scalable/apps/com.curbside.game.svg share/curbside/content/build.json)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/curbside --headless --frames 5 --data-dir ${PREFIX}/data
                WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${status}): ${err}")
endif()
