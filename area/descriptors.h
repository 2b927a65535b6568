// The runtime field descriptors that serve COMMONMEMORY: the attributes of
// its unsigned big-endian binary fields, one per width, and the two count
// descriptors that the module keeps for its whole life.
#ifndef ZORIVEL_AREA_DESCRIPTORS_H
#define ZORIVEL_AREA_DESCRIPTORS_H

#include <libcob.h>

#include "area/commonmemory.h"

namespace zorivel {

// Unsigned binary: stored big-endian (byte-swapped on a little-endian host)
// and truncated to its digits on store; no sign.
inline constexpr unsigned short unsigned_binary_flags =
    COB_FLAG_BINARY_SWAP | COB_FLAG_BINARY_TRUNC;
static_assert(unsigned_binary_flags == 0x0820);

inline constexpr cob_field_attr binary_1_attr = {
    COB_TYPE_NUMERIC_BINARY, 2, 0, unsigned_binary_flags, nullptr};
inline constexpr cob_field_attr binary_2_attr = {
    COB_TYPE_NUMERIC_BINARY, 4, 0, unsigned_binary_flags, nullptr};
inline constexpr cob_field_attr binary_4_attr = {
    COB_TYPE_NUMERIC_BINARY, 9, 0, unsigned_binary_flags, nullptr};

// The attribute of an unsigned binary field of the given width (1, 2 or 4).
constexpr const cob_field_attr &binary_attr(unsigned width) {
  return width == 4 ? binary_4_attr : width == 2 ? binary_2_attr : binary_1_attr;
}

// The count descriptors: length 1, 2 digits. Their data address is null
// until a step points it at area byte 145 or 146 right before each use.
extern cob_field tariff_count_field;
extern cob_field cdr_count_field;

// cob_move from a constant source; the runtime only reads it.
inline void move(const cob_field &from, cob_field &to) {
  cob_move(const_cast<cob_field *>(&from), &to);
}

}  // namespace zorivel

#endif
