# The GnuCOBOL installations beside the one the module is built for, under
# which the tests run it: scripts/runtimes.sh provides them and
# scripts/test.sh passes them as these cache variables. Where one is empty,
# the tests that need it skip and say how to get it; under CI=true they fail.

set(ZORIVEL_RUNTIME_3_3 "" CACHE PATH "GnuCOBOL 3.3-dev prefix (scripts/runtimes.sh 3.3-dev)")
set(ZORIVEL_RUNTIME_4_0 "" CACHE PATH "GnuCOBOL 4.0-dev prefix (scripts/runtimes.sh 4.0-dev)")
set(ZORIVEL_RUNTIME_3_1 "" CACHE PATH
    "GnuCOBOL prefix older than 3.2 (scripts/runtimes.sh 3.1.2-debian12)")
set(ZORIVEL_RUNTIME_MULTIARCH "" CACHE PATH
    "GnuCOBOL 3.2 prefix in Debian's layout (scripts/runtimes.sh 3.2-multiarch)")

set(ZORIVEL_RUN_EXPECT "${CMAKE_CURRENT_LIST_DIR}/../cobol/run_expect.py")

# zorivel_runtime(<prefix> <out-prefix>) sets <out-prefix>_VERSION (x.y.z, or
# x.y for a development version such as 3.3-dev.0) and <out-prefix>_LIBDIR (the
# folder of libcob) from the prefix's own cob-config.
function(zorivel_runtime prefix out)
  execute_process(COMMAND "${prefix}/bin/cob-config" --version
                  OUTPUT_VARIABLE version RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND "${prefix}/bin/cob-config" --libs
                  OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT version MATCHES "^([0-9]+\\.[0-9]+(\\.[0-9]+)?)"
     OR NOT libs MATCHES "-L([^ ]+)")
    message(FATAL_ERROR "${prefix}/bin/cob-config does not describe a GnuCOBOL installation")
  endif()
  string(REGEX MATCH "^[0-9]+\\.[0-9]+(\\.[0-9]+)?" version "${version}")
  string(REGEX MATCH "-L([^ ]+)" libdir "${libs}")
  set(${out}_VERSION "${version}" PARENT_SCOPE)
  set(${out}_LIBDIR "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Debian 12's 3.1.2 can be had on Debian 12 (amd64) only (scripts/runtimes.sh);
# elsewhere the tests that need a GnuCOBOL older than 3.2 skip, also under CI.
set(_codename "")
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release _codename REGEX "^VERSION_CODENAME=")
  string(REPLACE "VERSION_CODENAME=" "" _codename "${_codename}")
endif()
if(_codename STREQUAL "bookworm" AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(ZORIVEL_OLD_RUNTIME_HERE TRUE)
else()
  set(ZORIVEL_OLD_RUNTIME_HERE FALSE)
endif()

# zorivel_runtime_missing_reason(<variable> <what> <out>): why a test that
# needs <variable> cannot run, and how to provide it; <out>_MUST_RUN is FALSE
# where this kind of system cannot have it at all.
function(zorivel_runtime_missing_reason variable what out)
  set(must_run TRUE)
  if(CMAKE_CROSSCOMPILING)
    set(how "the runtimes of these tests are the build machine's; a cross build for ${CMAKE_SYSTEM_PROCESSOR} has none")
    set(must_run FALSE)
  elseif(variable STREQUAL "ZORIVEL_RUNTIME_3_1" AND NOT ZORIVEL_OLD_RUNTIME_HERE)
    set(how "the tests take Debian 12's 3.1.2, and this system is '${_codename}' on ${CMAKE_HOST_SYSTEM_PROCESSOR}, not Debian 12 on x86_64")
    set(must_run FALSE)
  elseif(variable STREQUAL "ZORIVEL_RUNTIME_3_1")
    set(how "scripts/runtimes.sh 3.1.2-debian12 provides Debian 12's 3.1.2 privately")
  elseif(variable STREQUAL "ZORIVEL_RUNTIME_MULTIARCH" AND GnuCOBOL_LIBRARY_DIR MATCHES "/lib/${CMAKE_LIBRARY_ARCHITECTURE}$")
    set(how "the build's own GnuCOBOL (libcob in ${GnuCOBOL_LIBRARY_DIR}) is in Debian's layout, and this whole suite runs against it")
    set(must_run FALSE)
  elseif(variable STREQUAL "ZORIVEL_RUNTIME_MULTIARCH")
    set(how "scripts/runtimes.sh 3.2-multiarch builds one")
  else()
    set(how "scripts/test.sh builds it from the GnuCOBOL snapshots, which go in ZORIVEL_RUNTIMES_DIR (default: ../shared/runtimes beside the project folder)")
  endif()
  set(${out} "no ${what} (${variable} is empty): ${how}" PARENT_SCOPE)
  set(${out}_MUST_RUN ${must_run} PARENT_SCOPE)
endfunction()

# zorivel_runtime_missing(<test> <variable> <what>) adds <test>, which cannot
# run without <variable>: a skip that says why.
function(zorivel_runtime_missing test variable what)
  zorivel_runtime_missing_reason(${variable} "${what}" reason)
  set(anywhere "")
  if(NOT reason_MUST_RUN)
    set(anywhere ANYWHERE)
  endif()
  zorivel_skip_test(${test} "${reason}" ${anywhere})
endfunction()

# zorivel_refusal_test(<test> <variable> <what>): configure against the
# installation in <variable>, which the build must refuse
# (tests/build/refuses_prefix.cmake); a skip without one.
function(zorivel_refusal_test test variable what)
  if(NOT ${variable})
    zorivel_runtime_missing(${test} ${variable} "${what}")
    return()
  endif()
  zorivel_runtime("${${variable}}" refused)
  add_test(NAME ${test}
           COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${PROJECT_SOURCE_DIR}"
                   "-DPREFIX=${${variable}}" "-DVERSION=${refused_VERSION}"
                   "-DRANGE=${ZORIVEL_COB_MIN}...<${ZORIVEL_COB_BELOW}"
                   "-DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/${test}"
                   -P "${PROJECT_SOURCE_DIR}/tests/build/refuses_prefix.cmake")
endfunction()
