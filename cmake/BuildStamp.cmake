# The build date and time of the module record, as a header. They come from
# SOURCE_DATE_EPOCH when it is set (reproducible builds, in UTC), otherwise
# from the clock at configure time, in local time. The month is abbreviated
# as the build environment's locale does it; the day of the month has no pad.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_when -u -d "@$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP _now "%s")
  set(_when -d "@${_now}")
endif()
execute_process(COMMAND date ${_when} "+%b %-d %Y %H:%M:%S"
                OUTPUT_VARIABLE ZORIVEL_BUILD_FORMATTED_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date ${_when} "+%Y%m%d %H%M%S"
                OUTPUT_VARIABLE _numbers OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE " " ";" _numbers "${_numbers}")
list(GET _numbers 0 ZORIVEL_BUILD_DATE)
list(GET _numbers 1 ZORIVEL_BUILD_TIME)
# hhmmss as a decimal number: no leading zeros.
math(EXPR ZORIVEL_BUILD_TIME "${ZORIVEL_BUILD_TIME}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_stamp.h.in"
               "${PROJECT_BINARY_DIR}/generated/build_stamp.h" @ONLY)
