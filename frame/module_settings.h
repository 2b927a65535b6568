// The settings of ZORIVEL's module record that the runtime reads while it
// works for the module: the parameter count, the edit and sign conventions
// of its moves and displays, and its flags. ZORIVEL_module_init sets them
// with the record's identity; bench/floor.cpp gives its own record the same
// ones, so that its runtime calls do what the module's do.
#ifndef ZORIVEL_FRAME_MODULE_SETTINGS_H
#define ZORIVEL_FRAME_MODULE_SETTINGS_H

#include <libcob.h>

namespace zorivel {

inline void set_module_settings(cob_module *module) {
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
}

}  // namespace zorivel

#endif
