# Installs the browser test's npm packages (puppeteer-core, no browser download) into FOLDER,
# exactly as the lock file in SOURCE names them.
file(MAKE_DIRECTORY ${FOLDER})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${FOLDER})
execute_process(COMMAND npm ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${FOLDER} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci in ${FOLDER} failed (${status})")
endif()
