# The project's COBOL programs and the memcheck command line, one home for
# every suite (tests/cobol, tests/reliability, tests/runtimes, bench).
include_guard(GLOBAL)

set(ZORIVEL_COPY_DIR "${PROJECT_SOURCE_DIR}/copy")

# zorivel_cobol_program(<output> COBC <command>... SOURCES <file>...
#                       [OPTIONS <option>...] [COPY <folder>...] [DEPENDS <file>...])
# builds <output>, a path relative to the current binary folder, with
# `<command> <options> -I copy/ -I <folder>... -o <output> <sources>`; the
# options choose the kind (-x: an executable, the first source the main
# program; -m: a module). Sources are relative to the current source folder.
# The custom target is cobol_<output as a C identifier>, built by default.
# LD_LIBRARY_PATH is cleared so that each cobc meets its own libcob. In a
# cross build the command is the target's cobc under the emulator
# (GnuCOBOL_COBC_COMMAND): the host's cobc would generate code for the
# host's byte order.
function(zorivel_cobol_program output)
  cmake_parse_arguments(arg "" "" "COBC;SOURCES;OPTIONS;COPY;DEPENDS" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${output}")
  get_filename_component(folder "${out}" DIRECTORY)
  list(TRANSFORM arg_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set(includes -I "${ZORIVEL_COPY_DIR}")
  foreach(dir IN LISTS arg_COPY)
    list(APPEND includes -I "${dir}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
            ${arg_COBC} ${arg_OPTIONS} ${includes} -o "${out}" ${arg_SOURCES}
    DEPENDS ${arg_SOURCES} "${ZORIVEL_COPY_DIR}/COMMONMEMORY.cpy" ${arg_DEPENDS}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    COMMENT "cobc ${output}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${output}" name)
  add_custom_target(cobol_${name} ALL DEPENDS "${out}")
endfunction()

# valgrind memcheck as every memcheck test runs it. No suppressions: libcob
# 3.2, glibc and the loader run clean under memcheck here, so every report
# is a fault to look at. Cached for scripts/soak.sh. valgrind runs the build
# machine's programs only: empty in a cross build.
set(ZORIVEL_MEMCHECK "" CACHE INTERNAL "")
if(NOT CMAKE_CROSSCOMPILING)
  find_program(ZORIVEL_VALGRIND valgrind)
  if(ZORIVEL_VALGRIND)
    set(ZORIVEL_MEMCHECK "${ZORIVEL_VALGRIND}" --tool=memcheck --error-exitcode=1 --leak-check=full
        --errors-for-leak-kinds=definite --track-origins=yes -q CACHE INTERNAL
        "valgrind memcheck, as the tests run it")
  endif()
endif()
