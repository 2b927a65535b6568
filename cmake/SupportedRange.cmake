# The supported GnuCOBOL range, read from cmake/gnucobol-range.txt:
#   ZORIVEL_COB_MIN, ZORIVEL_COB_BELOW   "3.2", "4.0"
#   zorivel_supported_range              interface target whose users are
#     compiled with ZORIVEL_COB_MIN_RELEASE and ZORIVEL_COB_BELOW_RELEASE
#     (__LIBCOB_RELEASE's form, 30200 and 40000) and ZORIVEL_COB_MIN and
#     ZORIVEL_COB_BELOW as string literals.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/gnucobol-range.txt")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/gnucobol-range.txt" _range REGEX "^(min|below)=")
foreach(_bound IN ITEMS min below)
  if(NOT _range MATCHES "(^|;)${_bound}=([0-9]+)\\.([0-9]+)(;|$)")
    message(FATAL_ERROR "cmake/gnucobol-range.txt: no '${_bound}=<major>.<minor>' line")
  endif()
  string(TOUPPER "${_bound}" _name)
  set(ZORIVEL_COB_${_name} "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
  math(EXPR ZORIVEL_COB_${_name}_RELEASE "${CMAKE_MATCH_2} * 10000 + ${CMAKE_MATCH_3} * 100")
endforeach()
if(NOT TARGET zorivel_supported_range)
  add_library(zorivel_supported_range INTERFACE)
  target_compile_definitions(zorivel_supported_range INTERFACE
    ZORIVEL_COB_MIN_RELEASE=${ZORIVEL_COB_MIN_RELEASE}
    ZORIVEL_COB_BELOW_RELEASE=${ZORIVEL_COB_BELOW_RELEASE}
    "ZORIVEL_COB_MIN=\"${ZORIVEL_COB_MIN}\""
    "ZORIVEL_COB_BELOW=\"${ZORIVEL_COB_BELOW}\"")
endif()
