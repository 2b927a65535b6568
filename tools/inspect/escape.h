// The one way bytes from outside reach a terminal: area text, file and
// folder names, the module's line and every message.
#ifndef ZORIVEL_INSPECT_ESCAPE_H
#define ZORIVEL_INSPECT_ESCAPE_H

#include <string>
#include <string_view>

namespace zorivel::inspect {

// text with every byte outside printable ASCII written as \xNN, and a
// backslash as \\, so that no byte can act as a terminal control.
std::string printable(std::string_view text);

// "00 0B B8": the bytes in upper-case hex, one space between them.
std::string hex_bytes(const unsigned char *bytes, unsigned width);

}  // namespace zorivel::inspect

#endif
