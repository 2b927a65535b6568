#include "frame/entry.h"

#include <string.h>

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "load/call_records.h"
#include "load/literals.h"
#include "load/summary_line.h"
#include "load/tariff_plans.h"

namespace {

using namespace zorivel;

// Static state; zero when the library is loaded.
cob_module *module;      // created by the runtime's enter, released by cancel
int initialized;         // the first-call initialisation has run
int cob_call_params;     // parameters of the current call
cob_global *runtime_global;  // filled by the runtime's enter
int return_code;
unsigned char *area_address;
cob_field *procedure_params[1];  // never filled nor read by the module

// result-word: signed 4-byte big-endian binary, 8 digits.
constexpr cob_field_attr result_attr = {
    COB_TYPE_NUMERIC_BINARY, 8, 0, COB_FLAG_HAVE_SIGN | unsigned_binary_flags, nullptr};
unsigned char result_word[4];
constinit cob_field result_word_field = {sizeof result_word, result_word, &result_attr};

void first_call_initialisation() {
  ZORIVEL_module_init(module);
  module->collating_sequence = nullptr;
  module->crt_status = nullptr;
  module->cursor_pos = nullptr;
  module->xml_code = nullptr;
  module->xml_event = nullptr;
  module->xml_information = nullptr;
  module->xml_namespace = nullptr;
  module->xml_nnamespace = nullptr;
  module->xml_namespace_prefix = nullptr;
  module->xml_nnamespace_prefix = nullptr;
  module->xml_ntext = nullptr;
  module->xml_text = nullptr;
  module->json_code = nullptr;
  module->json_status = nullptr;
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
