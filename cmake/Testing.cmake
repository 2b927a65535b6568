# The environment in which a test meets the module as the runtime does: the
# module's folder on COB_LIBRARY_PATH, the 3.2 libcob on LD_LIBRARY_PATH.
function(zorivel_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "COB_LIBRARY_PATH=$<TARGET_FILE_DIR:ZORIVEL>"
    "LD_LIBRARY_PATH=${COB_LIBRARY_DIR}")
endfunction()
