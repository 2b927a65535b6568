# AddressSanitizer and UndefinedBehaviorSanitizer builds.
#
#   cmake -S . -B build-sanitize -DZORIVEL_SANITIZE=ON \
#         -DGnuCOBOL_ROOT=<GnuCOBOL 3.2 prefix>
#   cmake --build build-sanitize && ctest --test-dir build-sanitize -L 'native|soak'
#
# With the option on, zorivel_native carries the sanitizer flags, so the
# module and every native executable that links it (tests, tools,
# benchmarks) are compiled and linked with the sanitizers. The executables
# must be instrumented too: they dlopen() the instrumented ZORIVEL.so
# through libcob, and the ASan runtime has to be the first library of the
# process, which the compiler driver arranges when it links an executable
# with -fsanitize=address. libcob itself stays as it is.
#
# The module links through the C driver (LINKER_LANGUAGE C); with the
# sanitizer flags that driver adds libasan and libubsan as NEEDED entries.
# libubsan pulls in libstdc++ itself, so the module's "no libstdc++" rule only
# holds, and is only checked, in the normal build.

option(ZORIVEL_SANITIZE "Build the module and the native tests with ASan and UBSan" OFF)

if(ZORIVEL_SANITIZE)
  set(_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_options(zorivel_native INTERFACE ${_sanitize_flags})
  target_link_options(zorivel_native INTERFACE ${_sanitize_flags})
  message(STATUS "ZORIVEL_SANITIZE: address and undefined behaviour sanitizers on")
endif()
