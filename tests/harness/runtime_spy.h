// The runtime spy: the harness executable defines the libcob functions that
// ZORIVEL calls and exports them, so the module's calls resolve to these
// definitions first. Each one records the call and forwards it to the real
// libcob function. Only calls made by the module itself are recorded: libcob
// also reaches some of these functions through its own PLT, and those calls
// (return address outside ZORIVEL.so) pass straight through.
#ifndef ZORIVEL_HARNESS_RUNTIME_SPY_H
#define ZORIVEL_HARNESS_RUNTIME_SPY_H

#include <libcob.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace spy {

enum class Op {
  check_version,
  get_global_ptr,
  global_enter,
  leave,
  module_free,
  set_cancel,
  external_addr,
  move,
  display,
  fatal_error,
};

const char *name(Op op);

// A cob_field as the module passed it, with a copy of its bytes at the
// moment of the call.
struct Field {
  const cob_field *self = nullptr;
  std::size_t size = 0;
  const unsigned char *data = nullptr;
  const cob_field_attr *attr = nullptr;
  std::string bytes;
};

// One recorded call. Which members are filled depends on op:
//   check_version  text (source name), version, number (patch level),
//                  text_address (where the source name text lies)
//   global_enter   module_address, module (record before), module_after,
//                  global_out, auto_init, number (entry code), name_hash,
//                  result
//   leave, set_cancel  module
//   module_free    module_address, module (record before)
//   external_addr  text (name), number (length), address (result)
//   move           items[0] source, items[1] destination
//   display        device, newline, number (item count), items
//   fatal_error    number (error code)
struct Call {
  Op op = Op::check_version;
  std::string text;
  std::string version;
  int number = 0;
  const void *text_address = nullptr;
  cob_module **module_address = nullptr;
  cob_module *module = nullptr;
  cob_module *module_after = nullptr;
  cob_global **global_out = nullptr;
  int auto_init = 0;
  const unsigned int *name_hash = nullptr;
  int result = 0;
  void *address = nullptr;
  int device = 0;
  int newline = 0;
  std::vector<Field> items;
};

// The calls recorded since the last clear(), oldest first.
const std::vector<Call> &calls();
void clear();
std::vector<Call> of(Op op);
std::size_t count(Op op);
// The op of every recorded call, or of every call of a list, in order.
std::vector<Op> ops();
std::vector<Op> ops(const std::vector<Call> &list);

// The module's static `module` pointer, as the module passed its address to
// the first enter; null before the first enter.
cob_module **module_pointer();

// Hooks, each run once per call from the module, before the call is
// forwarded to libcob; an empty function removes the hook.
void on_display(std::function<void()> hook);
void on_fatal_error(std::function<void(int code)> hook);
// After an enter that created a record, with the new record.
void on_new_record(std::function<void(cob_module *)> hook);

// Where ZORIVEL.so lies in memory, once it is loaded.
void set_module_range(std::uintptr_t begin, std::uintptr_t end);
// While the module is being loaded, calls that the dynamic loader's
// constructor pass makes (a constructor that tail-calls into libcob leaves
// the loader as the return address) count as the module's too.
void set_loading(bool loading_now);

}  // namespace spy

#endif
