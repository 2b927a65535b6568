#include "build_stamp.h"
#include "frame/entry.h"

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
  module->module_param_cnt = 1;
  module->ebcdic_sign = 0;
  module->decimal_point = '.';
  module->currency_symbol = '$';
  module->numeric_separator = ',';
  module->flag_filename_mapping = 1;
  module->flag_binary_truncate = 1;
  module->flag_pretty_display = 1;  // the summary line's two-digit counts
  module->flag_host_sign = 0;
  module->flag_no_phys_canc = 0;
  module->flag_main = 0;
  module->flag_fold_call = 0;
  module->flag_exit_program = 0;
  module->flag_did_cancel = 0;
  module->flag_dump_ready = 0;
  module->xml_mode = 1;
  module->module_stmt = 0;
  module->module_sources = nullptr;
}
