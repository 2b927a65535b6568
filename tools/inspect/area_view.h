// The area as the inspector sees it: 577 bytes decoded field by field with
// the layout of area/commonmemory.h. Decoding shows what the bytes hold;
// it checks nothing against the values the module is meant to write.
#ifndef ZORIVEL_INSPECT_AREA_VIEW_H
#define ZORIVEL_INSPECT_AREA_VIEW_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "area/commonmemory.h"
#include "tools/inspect/escape.h"

namespace zorivel::inspect {

using Area = std::array<unsigned char, ZORIVEL_AREA_SIZE>;

// One field of the area. text holds the raw bytes of a character field;
// number the value of a binary field, over_digits when it exceeds the
// field's digit count (the bytes allow more than the field may hold).
struct Field {
  const zorivel_field *layout;
  unsigned area_offset;
  const unsigned char *bytes;
  std::string text;
  uint32_t number = 0;
  bool over_digits = false;
};

// One entry of the tariff table or the CDR table, numbered from 1.
struct Entry {
  unsigned number;
  unsigned area_offset;
  std::vector<Field> fields;
};

struct AreaView {
  std::vector<Entry> tariff_plans;  // all 5 entries of the table's room
  Field tariff_count;
  Field cdr_count;
  std::vector<Entry> call_records;  // all 8 entries of the table's room
  Field trailer_field_1;
  Field trailer_field_2;
};

// The view refers to the bytes of area, which must outlive it.
AreaView decode(const Area &area);

// A field with its entry number in its table (0 outside a table).
struct PlacedField {
  unsigned entry;
  const Field *field;
};

// Every field of the view in byte order, all 577 bytes.
std::vector<PlacedField> fields_in_order(const AreaView &area);

// "plan-code(3)" for a field of entry 3; the plain name outside a table.
std::string placed_name(const PlacedField &placed);

}  // namespace zorivel::inspect

#endif
