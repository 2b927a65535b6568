# Fails when the harness has a test that FILTER (the negation of every
# CTest group's filter) still selects. -DHARNESS=<executable> -DFILTER=<filter>
# [-DEMULATOR=<command line>]
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${HARNESS}" --gtest_list_tests "--gtest_filter=${FILTER}"
                OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${HARNESS} --gtest_list_tests failed (${rc})")
endif()
string(REGEX MATCHALL "\n  [^\n]+" tests "${listed}")
if(tests)
  message(FATAL_ERROR "tests in no CTest group of tests/harness/CMakeLists.txt:${listed}")
endif()
