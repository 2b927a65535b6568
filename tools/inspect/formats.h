// The three renderings of a report. Each returns the whole text, ending in
// a newline; the module's own summary line is not part of it. With
// differences in the report, each shows those instead of the area.
#ifndef ZORIVEL_INSPECT_FORMATS_H
#define ZORIVEL_INSPECT_FORMATS_H

#include <string>

#include "tools/inspect/report.h"

namespace zorivel::inspect {

// Sections with aligned columns headed by the field names.
std::string format_table(const Report &report);

// One JSON object; the keys of area fields are their layout names.
std::string format_json(const Report &report);

// One line per field of the area, in byte order, all 577 bytes:
// offset, field name with entry number, bytes in hex, decoded value.
std::string format_hex(const Report &report);

}  // namespace zorivel::inspect

#endif
