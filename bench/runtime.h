// What the benchmark programs share with a caller of the module: the libcob
// runtime started as a caller starts it, ZORIVEL resolved by name, and
// standard output sent to /dev/null so that the summary line costs a write
// to the null device and nothing else.
#ifndef ZORIVEL_BENCH_RUNTIME_H
#define ZORIVEL_BENCH_RUNTIME_H

namespace zorivel::bench {

using Entry = int (*)(unsigned char *parameter_area);

// cob_init, with the module's build folder on COB_LIBRARY_PATH unless the
// environment already names one.
void start_runtime();

// ZORIVEL through cob_resolve_cobol("ZORIVEL", 0, 1), as a dynamic CALL
// finds it. Ends the program with a message when the runtime cannot.
Entry resolve_module();

// One call that must behave as a normal call: result 0 and the result word
// 00 00 00 00 in the parameter area. Ends the program with a message
// otherwise, so that nothing is measured on a module that does not work.
void check_call(Entry entry);

// Points descriptor 1 at /dev/null. Returns a duplicate of the former
// standard output, for a report that must still reach it.
int silence_stdout();

}  // namespace zorivel::bench

#endif
