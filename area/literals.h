// The numeric literals that the module moves into its fields: one constant
// numeric-display descriptor per distinct value, shared by every move of that
// value. The data are the value's decimal digits (no sign, no leading
// zeros), the digit count is their number, scale 0.
#ifndef ZORIVEL_AREA_LITERALS_H
#define ZORIVEL_AREA_LITERALS_H

#include <libcob.h>

#define ZORIVEL_NUMERIC_LITERALS(X)                                     \
  X(0) X(1) X(3) X(5) X(8) X(10) X(15) X(20) X(30) X(45) X(50) X(100)   \
  X(120) X(150) X(300) X(600) X(900) X(1000) X(1200) X(1800) X(3000)    \
  X(5000) X(6000) X(8000) X(20000) X(30000) X(120000)

namespace zorivel::literal {

#define ZORIVEL_DECLARE_LITERAL_(v) extern const cob_field n##v;
ZORIVEL_NUMERIC_LITERALS(ZORIVEL_DECLARE_LITERAL_)
#undef ZORIVEL_DECLARE_LITERAL_

}  // namespace zorivel::literal

#endif
