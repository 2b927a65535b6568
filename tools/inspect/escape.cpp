/*
 * Turns bytes into ASCII text, either escaped where needed or wholly as hex pairs.
 */
#include "tools/inspect/escape.h"

#include <cstdio>

namespace zorivel::inspect {

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 would be negative and reach snprintf as FFFFFFE9,
    // too long for the buffer.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

std::string hex_bytes(const unsigned char *bytes, unsigned width) {
  std::string out;
  for (unsigned i = 0; i < width; ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    out += pair;
  }
  return out;
}

}  // namespace zorivel::inspect
