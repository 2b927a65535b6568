# Configures the project against a GnuCOBOL prefix outside the supported
# range and expects the configuration to stop with find_package's own
# refusal, naming the version, the range and the prefix.
# Arguments: -DSOURCE=<project> -DPREFIX=<prefix> -DVERSION=<x.y[.z]>
# -DRANGE=<min...<below> -DSCRATCH=<dir>
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" -DBUILD_TESTING=OFF -DZORIVEL_BENCH=OFF
          "-DGnuCOBOL_ROOT=${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${SCRATCH}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the build accepted GnuCOBOL ${VERSION} in ${PREFIX}")
endif()
string(REGEX REPLACE "[ \t\n]+" " " err "${out} ${err}")
foreach(expected IN ITEMS "Found unsuitable version \"${VERSION}" "required range is \"${RANGE}\"" "${PREFIX}/")
  string(FIND "${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the build stopped without saying '${expected}':\n${err}")
  endif()
endforeach()
