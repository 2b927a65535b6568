# AddressSanitizer and UndefinedBehaviorSanitizer builds.
#
#   cmake -S . -B build-sanitize -DZORIVEL_SANITIZE=ON \
#         -DZORIVEL_COB_PREFIX=<GnuCOBOL 3.2 prefix>
#   cmake --build build-sanitize && ctest --test-dir build-sanitize -L 'native|soak'
#
# With the option on, the module and every native executable defined after
# this file (tests, tools, benchmarks) are compiled and linked with the
# sanitizers. The executables must be instrumented too: they dlopen() the
# instrumented ZORIVEL.so through libcob, and the ASan runtime has to be the
# first library of the process, which the compiler driver arranges when it
# links an executable with -fsanitize=address. libcob itself stays as it is.
#
# The module links through the C driver (LINKER_LANGUAGE C); with the
# sanitizer flags that driver adds libasan and libubsan as NEEDED entries.
# libubsan pulls in libstdc++ itself, so the module's "no libstdc++" rule only
# holds, and is only checked, in the normal build.

option(ZORIVEL_SANITIZE "Build the module and the native tests with ASan and UBSan" OFF)

if(ZORIVEL_SANITIZE)
  set(ZORIVEL_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  # The module exists already: it gets the flags itself.
  target_compile_options(ZORIVEL PRIVATE ${ZORIVEL_SANITIZE_FLAGS})
  target_link_options(ZORIVEL PRIVATE ${ZORIVEL_SANITIZE_FLAGS})
  # Every target created from here on, in this folder and below.
  add_compile_options(${ZORIVEL_SANITIZE_FLAGS})
  add_link_options(${ZORIVEL_SANITIZE_FLAGS})
  message(STATUS "ZORIVEL_SANITIZE: address and undefined behaviour sanitizers on")
endif()
