# In a cross build the tests' scripts start the target's programs (cobc
# among them) through the emulator that ZORIVEL_EMULATOR names, one
# space-separated command; it is empty in a native build. The tests name
# the host's Python by its path, Python3_EXECUTABLE: CTest runs any
# executable target under the emulator, the imported Python3::Interpreter too.
set(ZORIVEL_EMULATOR "")
if(CMAKE_CROSSCOMPILING)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " ZORIVEL_EMULATOR)
endif()

# The oracle's files and line (tests/common/CMakeLists.txt), in the
# environment of the tests that check the area or the line.
function(zorivel_oracle_environment)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT
    "ZORIVEL_EXPECTED_IMAGE=${ZORIVEL_EXPECTED_IMAGE}"
    "ZORIVEL_EXPECTED_VALUES=${ZORIVEL_EXPECTED_VALUES}"
    "ZORIVEL_EXPECTED_COPY_DIR=${ZORIVEL_EXPECTED_COPY_DIR}"
    "ZORIVEL_EXPECTED_LINE=${ZORIVEL_EXPECTED_LINE}")
endfunction()

# The environment in which a test meets the module as the runtime does: the
# module's folder on COB_LIBRARY_PATH, the 3.2 libcob on LD_LIBRARY_PATH; and
# the oracle.
function(zorivel_test_environment test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "COB_LIBRARY_PATH=$<TARGET_FILE_DIR:ZORIVEL>"
    "LD_LIBRARY_PATH=${GnuCOBOL_LIBRARY_DIR}"
    "ZORIVEL_EMULATOR=${ZORIVEL_EMULATOR}")
  zorivel_oracle_environment(${test})
endfunction()

# What a test passes to a configuration of the project of its own so that it
# builds for the same host as this build: in a cross build, the toolchain
# file and the roots that the target's packages were found under.
set(ZORIVEL_SUBBUILD_OPTIONS "")
if(CMAKE_TOOLCHAIN_FILE)
  list(JOIN CMAKE_FIND_ROOT_PATH "$<SEMICOLON>" _roots)
  list(APPEND ZORIVEL_SUBBUILD_OPTIONS
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}" "-DCMAKE_FIND_ROOT_PATH=${_roots}")
endif()

# A test that cannot run says so: it prints why and exits 77, which every
# test of the suite takes as its SKIP_RETURN_CODE; Python tests through
# tests/common/skip.py. Each folder of tests calls zorivel_test_folder()
# first: at the folder's end every test added in it gets the skip code.
macro(zorivel_test_folder)
  cmake_language(DEFER CALL _zorivel_skip_code)
endmacro()
function(_zorivel_skip_code)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} PROPERTY SKIP_RETURN_CODE 77)
  endif()
endfunction()

# zorivel_skip_test(<name> <reason> [ANYWHERE]) adds a test that this build
# cannot run: it skips with <reason>, and under CI=true it fails, unless
# ANYWHERE says that this kind of system cannot run it at all.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZORIVEL_SKIP "${PROJECT_SOURCE_DIR}/tests/common/skip.py")
function(zorivel_skip_test name reason)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ANYWHERE" "" "")
  set(anywhere "")
  if(arg_ANYWHERE)
    set(anywhere --anywhere)
  endif()
  add_test(NAME ${name} COMMAND "${Python3_EXECUTABLE}" "${ZORIVEL_SKIP}" ${anywhere} "${reason}")
  set_property(TEST ${name} PROPERTY SKIP_RETURN_CODE 77)
endfunction()
