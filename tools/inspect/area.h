// The area as the inspector sees it: 577 bytes decoded field by field with
// the layout of area/commonmemory.h, and the one way bytes from outside are
// shown. Decoding shows what the bytes hold; it checks nothing against the
// values the module is meant to write.
#ifndef ZORIVEL_INSPECT_AREA_H
#define ZORIVEL_INSPECT_AREA_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "area/commonmemory.h"

namespace zorivel::inspect {

using Area = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// One field. entry is its entry number in its table, from 1 (0 outside a
// table); number is the value of a binary field, over_digits set when it
// exceeds the field's digit count (the bytes allow more than it may hold).
struct Field {
  const zorivel_field *layout;
  unsigned entry;
  unsigned offset;  // in the area
  const unsigned char *bytes;
  uint32_t number = 0;
  bool over_digits = false;
  std::string_view text() const { return {reinterpret_cast<const char *>(bytes), layout->width}; }
  // "plan-code(3)" for a field of entry 3; the plain name outside a table.
  std::string name() const;
};

using Entry = std::vector<Field>;

struct AreaView {
  std::vector<Entry> tariff_plans;  // all 5 entries of the table's room
  std::vector<Field> counts;        // tariff-count, cdr-count
  std::vector<Entry> call_records;  // all 8 entries of the table's room
  std::vector<Field> trailer;       // trailer-field-1, trailer-field-2
};

// The view refers to the bytes of area, which must outlive it.
AreaView decode(const Area &area);

// Every field of the view in byte order, all 577 bytes.
std::vector<Field> fields_in_order(const AreaView &area);

// A field whose bytes differ between an image and the module's area.
struct Difference {
  Field image;
  Field module;
};

// The fields, in byte order, whose bytes differ between image and module.
std::vector<Difference> differences(const AreaView &image, const AreaView &module);

// text with every byte outside printable ASCII written as \xNN, and a
// backslash as \\, so that no byte can act as a terminal control.
std::string printable(std::string_view text);

// "00 0B B8": the bytes in upper-case hex, one space between them.
std::string hex_bytes(const unsigned char *bytes, unsigned width);

}  // namespace zorivel::inspect

#endif
