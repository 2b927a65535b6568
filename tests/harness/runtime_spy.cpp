/*
 * Stands in front of the runtime's functions by defining the same names, records the calls that
 * come from the module under test, and passes every accepted call on to the real function. Each
 * wrapper judges the caller by its return address, so calls from the harness or the runtime itself
 * go through unrecorded. Records collect in one process-wide list in call order, which the query
 * functions filter and clear empties. Hooks let a test act at a display, a fatal error or the
 * creation of a module record.
 */
#include "tests/harness/runtime_spy.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace spy {
namespace {

std::vector<Call> recorded;
// The first non-null pointer address the module passes to cob_module_global_enter. clear leaves it
// in place, so the record stays reachable after the list is emptied.
cob_module **first_module_pointer;
std::function<void()> display_hook;
std::function<void(int)> fatal_hook;
std::function<void(cob_module *)> new_record_hook;
std::uintptr_t module_begin, module_end;
bool loading;

bool object_named(const void *address, const char *wanted) {
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return false;
  const char *slash = std::strrchr(info.dli_fname, '/');
  const char *base = slash != nullptr ? slash + 1 : info.dli_fname;
  // Only the length of wanted is compared, so a file name that continues after it, such as
  // ZORIVEL.so.1, matches too.
  return std::strncmp(base, wanted, std::strlen(wanted)) == 0;
}

// Whether address lies in the dynamic loader, whatever its file is called
// (ld-linux-x86-64.so.2, ld-linux-aarch64.so.1, ld64.so.1 on s390x,
// ld-linux.so.2 on i386, ld-linux-armhf.so.3).
bool in_dynamic_loader(const void *address) {
  Dl_info info;
  if (dladdr(address, &info) == 0) return false;
  // AT_BASE in the auxiliary vector is the address at which the kernel mapped the dynamic loader,
  // so comparing load bases needs no file name.
  return reinterpret_cast<std::uintptr_t>(info.dli_fbase) == getauxval(AT_BASE);
}

bool in_module(const void *address) {
  auto a = reinterpret_cast<std::uintptr_t>(address);
  // An end of 0 means that set_module_range has not run yet. Until then, as during the load
  // itself, the file name decides; afterwards the half-open range does, without a dladdr lookup
  // per call.
  if (module_end != 0) return a >= module_begin && a < module_end;
  return object_named(address, "ZORIVEL.so");
}

// Whether a call with this return address is the module's.
bool from_module(const void *return_address) {
  if (in_module(return_address)) return true;
  // A load-time constructor that ends in a tail call leaves the loader's return address on the
  // call, not the module's. Such calls count only while loading is set, because the loader could
  // otherwise be acting for some other object.
  return loading && in_dynamic_loader(return_address);
}

template <typename F>
F real(const char *symbol) {
  // RTLD_NEXT searches the objects after this one, so it finds the runtime's function; a plain
  // lookup of the name could return the wrapper itself and recurse without end.
  void *p = dlsym(RTLD_NEXT, symbol);
  if (p == nullptr) {
    std::fprintf(stderr, "runtime spy: no libcob function %s\n", symbol);
    std::abort();
  }
  return reinterpret_cast<F>(p);
}

Field view(const cob_field *f) {
  Field v;
  v.self = f;
  if (f == nullptr) return v;
  v.size = f->size;
  v.data = f->data;
  v.attr = f->attr;
  // The bytes are copied because the storage behind data can change after the call; data and self
  // remain plain addresses for identity checks.
  if (f->data != nullptr) v.bytes.assign(reinterpret_cast<const char *>(f->data), f->size);
  return v;
}

// Returns an index, not a reference, because a later push may reallocate the list and leave
// references dangling.
std::size_t push(Op op) {
  Call c;
  c.op = op;
  recorded.push_back(std::move(c));
  return recorded.size() - 1;
}

}  // namespace

const char *name(Op op) {
  switch (op) {
    case Op::check_version: return "cob_check_version";
    case Op::get_global_ptr: return "cob_get_global_ptr";
    case Op::global_enter: return "cob_module_global_enter";
    case Op::leave: return "cob_module_leave";
    case Op::module_free: return "cob_module_free";
    case Op::set_cancel: return "cob_set_cancel";
    case Op::external_addr: return "cob_external_addr";
    case Op::move: return "cob_move";
    case Op::display: return "cob_display";
    case Op::fatal_error: return "cob_fatal_error";
  }
  return "?";
}

const std::vector<Call> &calls() { return recorded; }
void clear() { recorded.clear(); }

// Returns copies, so the result stays valid after clear or further recording.
std::vector<Call> of(Op op) {
  std::vector<Call> out;
  for (const Call &c : recorded)
    if (c.op == op) out.push_back(c);
  return out;
}

std::size_t count(Op op) {
  std::size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const Call &c : recorded) n += c.op == op;
  return n;
}

std::vector<Op> ops(const std::vector<Call> &list) {
  std::vector<Op> out;
  out.reserve(list.size());
  for (const Call &c : list) out.push_back(c.op);
  return out;
}

std::vector<Op> ops() { return ops(recorded); }

cob_module **module_pointer() { return first_module_pointer; }

void on_display(std::function<void()> hook) { display_hook = std::move(hook); }
void on_fatal_error(std::function<void(int)> hook) { fatal_hook = std::move(hook); }
void on_new_record(std::function<void(cob_module *)> hook) {
  new_record_hook = std::move(hook);
}

// Both bounds are needed together: in_module takes a nonzero end as the sign that the range is
// known.
void set_module_range(std::uintptr_t begin, std::uintptr_t end) {
  module_begin = begin;
  module_end = end;
}
void set_loading(bool loading_now) { loading = loading_now; }

}  // namespace spy

using spy::Op;

// Has to be a macro: level 0 is the return address of the function it expands in, so inside a
// helper function it would name the wrapper and not the wrapper's caller.
#define RETURN_ADDRESS() __builtin_return_address(0)

extern "C" {

void cob_check_version(const char *prog, const char *packver_prog, const int patchlev_prog) {
  // The static resolves the real function on the first call and reuses it afterwards; the other
  // wrappers do the same.
  static auto forward = spy::real<void (*)(const char *, const char *, int)>("cob_check_version");
  if (spy::from_module(RETURN_ADDRESS())) {
    spy::Call &c = spy::recorded[spy::push(Op::check_version)];
    c.text = prog != nullptr ? prog : "";
    c.version = packver_prog != nullptr ? packver_prog : "";
    c.number = patchlev_prog;
    // Keeps the pointer besides the copied text, so that a test can ask which object holds the
    // string.
    c.text_address = prog;
  }
  forward(prog, packver_prog, patchlev_prog);
}

cob_global *cob_get_global_ptr(void) {
  static auto forward = spy::real<cob_global *(*)()>("cob_get_global_ptr");
  if (spy::from_module(RETURN_ADDRESS())) spy::push(Op::get_global_ptr);
  return forward();
}

int cob_module_global_enter(cob_module **module, cob_global **mglobal, const int auto_init,
                            const int entry, const unsigned int *name_hash) {
  static auto forward =
      spy::real<int (*)(cob_module **, cob_global **, int, int, const unsigned int *)>(
          "cob_module_global_enter");
  if (!spy::from_module(RETURN_ADDRESS()))
    return forward(module, mglobal, auto_init, entry, name_hash);
  std::size_t i = spy::push(Op::global_enter);
  {
    spy::Call &c = spy::recorded[i];
    c.module_address = module;
    // Read before forwarding, since the runtime may store a new record through this pointer;
    // module_after holds the value afterwards.
    c.module = module != nullptr ? *module : nullptr;
    c.global_out = mglobal;
    c.auto_init = auto_init;
    c.number = entry;
    c.name_hash = name_hash;
  }
  if (spy::first_module_pointer == nullptr) spy::first_module_pointer = module;
  int result = forward(module, mglobal, auto_init, entry, name_hash);
  // Looked up again by index, as the list may have grown during the forwarded call.
  spy::Call &c = spy::recorded[i];
  c.result = result;
  c.module_after = module != nullptr ? *module : nullptr;
  // Null before, non-null after and a result of 0 mean that this call created the record. A second
  // call that finds the pointer already set does not run the hook.
  if (result == 0 && c.module == nullptr && c.module_after != nullptr && spy::new_record_hook)
    spy::new_record_hook(c.module_after);
  return result;
}

void cob_module_leave(cob_module *module) {
  static auto forward = spy::real<void (*)(cob_module *)>("cob_module_leave");
  if (spy::from_module(RETURN_ADDRESS())) spy::recorded[spy::push(Op::leave)].module = module;
  forward(module);
}

void cob_module_free(cob_module **module) {
  static auto forward = spy::real<void (*)(cob_module **)>("cob_module_free");
  if (spy::from_module(RETURN_ADDRESS())) {
    spy::Call &c = spy::recorded[spy::push(Op::module_free)];
    c.module_address = module;
    // Taken before the real function runs, so the record shows which module was being freed.
    c.module = module != nullptr ? *module : nullptr;
  }
  forward(module);
}

void cob_set_cancel(cob_module *m) {
  static auto forward = spy::real<void (*)(cob_module *)>("cob_set_cancel");
  if (spy::from_module(RETURN_ADDRESS())) spy::recorded[spy::push(Op::set_cancel)].module = m;
  forward(m);
}

void *cob_external_addr(const char *exname, const int exlength) {
  static auto forward = spy::real<void *(*)(const char *, int)>("cob_external_addr");
  if (!spy::from_module(RETURN_ADDRESS())) return forward(exname, exlength);
  // Recorded before forwarding to keep call order; the address is filled in once the real function
  // has returned it.
  std::size_t i = spy::push(Op::external_addr);
  spy::recorded[i].text = exname != nullptr ? exname : "";
  spy::recorded[i].number = exlength;
  void *address = forward(exname, exlength);
  spy::recorded[i].address = address;
  return address;
}

void cob_move(cob_field *src, cob_field *dst) {
  static auto forward = spy::real<void (*)(cob_field *, cob_field *)>("cob_move");
  if (spy::from_module(RETURN_ADDRESS())) {
    spy::Call &c = spy::recorded[spy::push(Op::move)];
    // Both fields are viewed before the move, so the destination's bytes are its old contents and
    // the source's bytes are the value being moved.
    c.items = {spy::view(src), spy::view(dst)};
  }
  forward(src, dst);
}

void cob_display(const int to_device, const int newline, const int varcnt, ...) {
  using Display = void (*)(int, int, int, ...);
  static auto forward = spy::real<Display>("cob_display");
  constexpr int most = 8;
  // Checked before the arguments are read, because f has room for eight and the switch below has
  // no case beyond that.
  if (varcnt < 0 || varcnt > most) {
    std::fprintf(stderr, "runtime spy: cob_display with %d items\n", varcnt);
    std::abort();
  }
  cob_field *f[most] = {};
  va_list args;
  va_start(args, varcnt);
  for (int k = 0; k < varcnt; ++k) f[k] = va_arg(args, cob_field *);
  va_end(args);

  if (spy::from_module(RETURN_ADDRESS())) {
    std::size_t i = spy::push(Op::display);
    spy::Call &c = spy::recorded[i];
    c.device = to_device;
    c.newline = newline;
    c.number = varcnt;
    for (int k = 0; k < varcnt; ++k) c.items.push_back(spy::view(f[k]));
    // Runs after the items were copied and before the real display. If the hook changes a count
    // from 5 to 12, the record keeps the byte 5 while the printed line shows 12.
    if (spy::display_hook) spy::display_hook();
  }

  // C++ can't pass a variable argument list on to another variadic function, so each count gets
  // its own call; after the check above, default can only be 8.
  switch (varcnt) {
    case 0: forward(to_device, newline, 0); break;
    case 1: forward(to_device, newline, 1, f[0]); break;
    case 2: forward(to_device, newline, 2, f[0], f[1]); break;
    case 3: forward(to_device, newline, 3, f[0], f[1], f[2]); break;
    case 4: forward(to_device, newline, 4, f[0], f[1], f[2], f[3]); break;
    case 5: forward(to_device, newline, 5, f[0], f[1], f[2], f[3], f[4]); break;
    case 6: forward(to_device, newline, 6, f[0], f[1], f[2], f[3], f[4], f[5]); break;
    case 7: forward(to_device, newline, 7, f[0], f[1], f[2], f[3], f[4], f[5], f[6]); break;
    default: forward(to_device, newline, 8, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  }
}

void cob_fatal_error(const enum cob_fatal_error fatal_error) {
  using Fatal = void (*)(enum cob_fatal_error);
  static auto forward = spy::real<Fatal>("cob_fatal_error");
  if (spy::from_module(RETURN_ADDRESS())) {
    spy::recorded[spy::push(Op::fatal_error)].number = static_cast<int>(fatal_error);
    // Runs before the real function, which ends the process, so this is a test's last chance to
    // look at the state or exit in its own way.
    if (spy::fatal_hook) spy::fatal_hook(static_cast<int>(fatal_error));
  }
  forward(fatal_error);
  std::abort();  // the runtime's fatal error does not return
}

}  // extern "C"
