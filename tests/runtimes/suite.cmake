# The whole project configured, built and tested against another GnuCOBOL
# installation, in a folder of its own (kept between runs: the next build is
# incremental). Arguments: -DSOURCE=<project> -DPREFIX=<prefix>
# -DSCRATCH=<dir> -DOLD_RUNTIME=<prefix older than 3.2, or empty> -DWERROR=<ON|OFF>
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{ZORIVEL_JOBS})
  set(jobs "$ENV{ZORIVEL_JOBS}")
endif()

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "against ${PREFIX}: '${command}' failed (${rc})")
  endif()
endfunction()

step("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${SCRATCH}" "-DGnuCOBOL_ROOT=${PREFIX}"
     -DZORIVEL_BENCH=OFF -DZORIVEL_SANITIZE=OFF "-DZORIVEL_WERROR=${WERROR}"
     "-DZORIVEL_RUNTIME_3_1=${OLD_RUNTIME}")
step("${CMAKE_COMMAND}" --build "${SCRATCH}" -j "${jobs}")
step("${CMAKE_CTEST_COMMAND}" --test-dir "${SCRATCH}" --output-on-failure -j "${jobs}"
     -LE "^(runtimes|soak|package)$")
