# The build date and time of the module record, as a header, made anew at
# every build (as a compiler stamps each compilation). They come from
# SOURCE_DATE_EPOCH when it is set (reproducible builds, in UTC), otherwise
# from the clock, in local time. The month is abbreviated as the build
# environment's locale does it; the day of the month has no pad.
#
# Included by the project, it adds the target zorivel_build_stamp, which
# runs this file as a script (-DOUTPUT=<header>) before the module builds.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(ZORIVEL_BUILD_STAMP "${PROJECT_BINARY_DIR}/generated/build_stamp.h")
  add_custom_target(zorivel_build_stamp
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ZORIVEL_BUILD_STAMP}" -P "${CMAKE_CURRENT_LIST_FILE}"
    BYPRODUCTS "${ZORIVEL_BUILD_STAMP}"
    COMMENT "Build date and time of the module record"
    VERBATIM)
  return()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(when -u -d "@$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP now "%s")
  set(when -d "@${now}")
endif()
execute_process(COMMAND date ${when} "+%b %-d %Y %H:%M:%S"
                OUTPUT_VARIABLE ZORIVEL_BUILD_FORMATTED_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date ${when} "+%Y%m%d %H%M%S"
                OUTPUT_VARIABLE numbers OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE " " ";" numbers "${numbers}")
list(GET numbers 0 ZORIVEL_BUILD_DATE)
list(GET numbers 1 ZORIVEL_BUILD_TIME)
# hhmmss as a decimal number: no leading zeros.
math(EXPR ZORIVEL_BUILD_TIME "${ZORIVEL_BUILD_TIME}")
get_filename_component(here "${CMAKE_SCRIPT_MODE_FILE}" DIRECTORY)
# Written only when it changes, so a build with SOURCE_DATE_EPOCH compiles
# nothing again.
configure_file("${here}/build_stamp.h.in" "${OUTPUT}" @ONLY)
