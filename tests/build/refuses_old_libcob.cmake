# Configures the project against an older libcob (the system's 3.1, when it
# is installed) and expects the configuration to stop with a message that
# says why. Arguments: -DSOURCE=<project> -DOLD_PREFIX=<prefix> -DSCRATCH=<dir>
if(NOT EXISTS "${OLD_PREFIX}/include/libcob.h")
  message("SKIP: no older libcob under ${OLD_PREFIX}")
  return()
endif()
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -DZORIVEL_TESTS=OFF
          "-DZORIVEL_COB_PREFIX=${OLD_PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the build accepted the libcob in ${OLD_PREFIX}")
endif()
if(NOT err MATCHES "GnuCOBOL 3\\.[01]\\.[0-9]+ in .*: ZORIVEL supports the 3\\.x line from 3\\.2 on")
  message(FATAL_ERROR "the build stopped without saying the libcob is too old:\n${err}")
endif()
