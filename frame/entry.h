// The module's functions at the runtime's edge.
//
// ZORIVEL is the entry point and the library's only exported symbol; the
// rest are internal: the runtime reaches ZORIVEL_ only through the module
// record's module_cancel.
#ifndef ZORIVEL_FRAME_ENTRY_H
#define ZORIVEL_FRAME_ENTRY_H

#include <libcob.h>

// The supported range comes from cmake/gnucobol-range.txt.
#if !defined(__LIBCOB_RELEASE) || __LIBCOB_RELEASE < ZORIVEL_COB_MIN_RELEASE
#error "this libcob.h is older than the oldest runtime ZORIVEL supports"
#elif __LIBCOB_RELEASE >= ZORIVEL_COB_BELOW_RELEASE
#error "this libcob.h is of a line ZORIVEL does not support"
#endif

extern "C" {

// Entry point. parameter_area: the caller's parameter, at least 4 bytes;
// bytes 0 to 3 receive the result word (signed 4-byte big-endian binary 0).
// Null (a CALL without USING) is a normal call that stores no result word.
// Returns 0, or -1 when the runtime refuses to enter the module.
__attribute__((visibility("default"))) int ZORIVEL(unsigned char *parameter_area);

// Body. entry: 0 or more is a normal call; -10 and -20 are reserved (answer
// 0, do nothing); any other negative code cancels the module. Returns the
// normal call's result, otherwise 0. A cancel of an active module is the
// runtime's fatal error and does not return.
int ZORIVEL_(int entry, unsigned char *parameter_area);

// Fills the module record's settings (first-call initialisation).
void ZORIVEL_module_init(cob_module *module);
}

#endif
