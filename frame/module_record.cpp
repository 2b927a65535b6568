#include "build_stamp.h"
#include "frame/entry.h"
#include "frame/module_settings.h"

namespace {

// The record's module_path points here; the runtime's cob_set_cancel stores
// the loaded file's path into it. The module never reads it.
const char *cob_module_path;

template <typename F>
cob_call_union function(F *f) {
  cob_call_union u;
  u.funcint = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(f));
  return u;
}

}  // namespace

extern "C" void ZORIVEL_module_init(cob_module *module) {
  module->module_name = "ZORIVEL";
  module->module_formatted_date = ZORIVEL_BUILD_FORMATTED_DATE;
  module->module_source = "ZO-RIVEL";
  module->gc_version = "3.2";
  module->module_entry = function(ZORIVEL);
  module->module_cancel = function(ZORIVEL_);
  module->module_ref_count = nullptr;
  module->module_path = &cob_module_path;
  module->module_active = 0;
  module->module_date = ZORIVEL_BUILD_DATE;
  module->module_time = ZORIVEL_BUILD_TIME;
  module->module_type = 0;
  zorivel::set_module_settings(module);
  module->module_stmt = 0;
  module->module_sources = nullptr;
}
