/*
 * Expands the header's value list into digits, attribute and descriptor for each literal, all
 * fixed at compile time.
 */
#include "area/literals.h"

namespace zorivel::literal {

// Numeric display, constant; the digit count is the length of the digits.
#define ZORIVEL_DEFINE_LITERAL_(v)                                        \
  constexpr unsigned char digits_##v[] = #v;                              \
  constexpr cob_field_attr attr_##v = {COB_TYPE_NUMERIC_DISPLAY,          \
                                       sizeof(digits_##v) - 1, 0,         \
                                       COB_FLAG_CONSTANT, nullptr};       \
  constinit const cob_field n##v = {sizeof(digits_##v) - 1,               \
                                    const_cast<unsigned char *>(digits_##v), \
                                    &attr_##v};
// X(120) stores "120" in four bytes; less the terminator, that gives n120 a length and digit count
// of 3.
ZORIVEL_NUMERIC_LITERALS(ZORIVEL_DEFINE_LITERAL_)
#undef ZORIVEL_DEFINE_LITERAL_

}  // namespace zorivel::literal
