#include "frame/entry.h"

#include <stddef.h>
#include <string.h>

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "area/literals.h"
#include "load/call_records.h"
#include "load/summary_line.h"
#include "load/tariff_plans.h"

namespace {

using namespace zorivel;

// Static state; zero when the library is loaded. What the runtime writes
// through an address is static rather than local, so that no function needs
// a stack canary (and the module no libc.so.6, tests/elf).
cob_module *module;          // the runtime's enter creates it through &module; cancel frees it
int initialized;             // the first-call initialisation has run
int cob_call_params;         // parameters of the current call
cob_global *runtime_global;  // static, not normal_call's local: the enter writes it
int return_code;
unsigned char *area_address;
cob_field *procedure_params[1];  // static: the record keeps its address; never filled nor read

// result-word: signed 4-byte big-endian binary, 8 digits.
constexpr cob_field_attr result_attr = {
    COB_TYPE_NUMERIC_BINARY, 8, 0, COB_FLAG_HAVE_SIGN | unsigned_binary_flags, nullptr};
unsigned char result_word[4];
constinit cob_field result_word_field = {sizeof result_word, result_word, &result_attr};

// The record's XML and JSON registers, xml_code to json_status: the module
// has none, so the first-call initialisation sets each to null. They fill
// the record from module_sources to gc_version; a header that adds, drops
// or moves a register between them fails these checks rather than leaving
// it unset.
#define ZORIVEL_XML_JSON_REGISTERS(X)                                             \
  X(xml_code) X(xml_event) X(xml_information) X(xml_namespace) X(xml_nnamespace) \
  X(xml_namespace_prefix) X(xml_nnamespace_prefix) X(xml_ntext) X(xml_text)       \
  X(json_code) X(json_status)
#define ZORIVEL_REGISTER_SIZE_(member) sizeof(decltype(cob_module::member)),
constexpr size_t register_sizes[] = {ZORIVEL_XML_JSON_REGISTERS(ZORIVEL_REGISTER_SIZE_)};
#undef ZORIVEL_REGISTER_SIZE_
constexpr size_t register_bytes = [] {
  size_t bytes = 0;
  for (size_t size : register_sizes) bytes += size;
  return bytes;
}();
static_assert(offsetof(cob_module, xml_code) ==
              offsetof(cob_module, module_sources) + sizeof(cob_module::module_sources));
static_assert(offsetof(cob_module, xml_code) + register_bytes == offsetof(cob_module, gc_version));

void first_call_initialisation() {
  ZORIVEL_module_init(module);
  module->collating_sequence = nullptr;
  module->crt_status = nullptr;
  module->cursor_pos = nullptr;
#define ZORIVEL_SET_NULL_(member) module->member = nullptr;
  ZORIVEL_XML_JSON_REGISTERS(ZORIVEL_SET_NULL_)
#undef ZORIVEL_SET_NULL_
  cob_set_cancel(module);
  area_address =
      static_cast<unsigned char *>(cob_external_addr(ZORIVEL_AREA_NAME, ZORIVEL_AREA_SIZE));
  return_code = 0;
  move(literal::n0, result_word_field);
  trailer_initial_value();
  tariff_initial_values();
  initialized = 1;
}

int normal_call(int entry, unsigned char *parameter_area) {
  if (cob_module_global_enter(&module, &runtime_global, 0, entry, nullptr) != 0) return -1;
  module->cob_procedure_params = procedure_params;
  if (!initialized) first_call_initialisation();

  module->module_active++;
  // A caller that passed no parameter (CALL without USING) has nowhere to
  // receive the result word; everything else of the call goes on as usual.
  if (parameter_area != nullptr) memcpy(parameter_area, result_word, sizeof result_word);
  tariff_step(area_address);
  call_records_step(area_address);
  summary_line(area_address);
  if (module->module_active != 0) module->module_active--;

  cob_module_leave(module);
  return return_code;
}

int cancel_call() {
  if (!initialized) return 0;
  if (module != nullptr && module->module_active != 0) cob_fatal_error(COB_FERROR_CANCEL);
  return_code = 0;
  cob_module_free(&module);
  initialized = 0;
  return 0;
}

}  // namespace

extern "C" int ZORIVEL(unsigned char *parameter_area) {
  unsigned char *parameter = nullptr;
  cob_global *global = cob_get_global_ptr();
  // A native caller runs no program of the runtime: it is taken to pass one.
  cob_call_params = global->cob_current_module != nullptr ? global->cob_call_params : 1;
  if (cob_call_params > 0) parameter = parameter_area;
  return ZORIVEL_(0, parameter);
}

extern "C" int ZORIVEL_(int entry, unsigned char *parameter_area) {
  if (entry >= 0) return normal_call(entry, parameter_area);
  if (entry == -10 || entry == -20) return 0;  // reserved: dumps and run end
  return cancel_call();
}
