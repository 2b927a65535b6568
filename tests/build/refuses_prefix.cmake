# Configures the project against a GnuCOBOL prefix outside the supported line
# and expects the configuration to stop, naming the version and the range.
# Arguments: -DSOURCE=<project> -DPREFIX=<prefix> -DVERSION=<x.y.z> -DSCRATCH=<dir>
# and, for an empty PREFIX, -DWHY=<reason> -DMUST_RUN=<TRUE: fail under CI=true>
if(NOT PREFIX)
  if(MUST_RUN AND "$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "cannot run under CI=true: ${WHY}")
  endif()
  message("SKIP: ${WHY}")
  return()
endif()
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -DZORIVEL_TESTS=OFF -DZORIVEL_BENCH=OFF
          "-DZORIVEL_COB_PREFIX=${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the build accepted GnuCOBOL ${VERSION} in ${PREFIX}")
endif()
string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
set(expected "GnuCOBOL ${VERSION} in ${PREFIX}: ZORIVEL supports the 3.x line from 3.2 on")
string(FIND "${err}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the build stopped without saying '${expected}':\n${err}")
endif()
