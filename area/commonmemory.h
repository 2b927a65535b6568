/*
 * COMMONMEMORY: the 577-byte external area that ZORIVEL loads and the other
 * programs of the billing application read.
 *
 * This header is the one declaration of the area's layout. The module is
 * built from it, the copybook is checked against it, and C or C++ programs
 * that read the area include it (installed as <zorivel/commonmemory.h>).
 *
 * Layout rules:
 *  - Fields lie back to back, with no gap and no alignment: a binary field
 *    may begin at any byte, odd ones included. Read it byte by byte with the
 *    big-endian helpers below, never through a cast pointer.
 *  - Character fields: ASCII, fixed width, left-aligned, space (0x20) filled,
 *    no terminator.
 *  - Binary fields: unsigned integers, most significant byte first on every
 *    host, bounded by their digit count (2 digits: 0..99, 4: 0..9999,
 *    9: 0..999999999).
 *  - Tables are subscripted from 1: entry n of a table begins
 *    (n - 1) * entry size bytes after the table's first byte.
 */
#ifndef ZORIVEL_COMMONMEMORY_H
#define ZORIVEL_COMMONMEMORY_H

#include <stddef.h>
#include <stdint.h>

#define ZORIVEL_AREA_NAME "COMMONMEMORY"

/* Field kinds. */
#define ZORIVEL_CHARACTERS 1 /* ASCII text, space filled */
#define ZORIVEL_BINARY 2     /* unsigned big-endian integer */
#define ZORIVEL_ZEROS 3      /* bytes that are always 0x00 */

/*
 * The field lists, as data: X(id, name, offset, width, kind, digits).
 * Offsets of entry fields are relative to the entry's first byte; offsets
 * of area items to the area's first byte.
 */
#define ZORIVEL_TARIFF_ENTRY_FIELDS(X)                                  \
  X(PLAN_CODE, "plan-code", 0, 3, ZORIVEL_CHARACTERS, 0)                \
  X(PLAN_NAME, "plan-name", 3, 8, ZORIVEL_CHARACTERS, 0)                \
  X(TARIFF_VALUE_1, "tariff-value-1", 11, 4, ZORIVEL_BINARY, 9)         \
  X(TARIFF_VALUE_2, "tariff-value-2", 15, 2, ZORIVEL_BINARY, 4)         \
  X(TARIFF_VALUE_3, "tariff-value-3", 17, 4, ZORIVEL_BINARY, 9)         \
  X(TARIFF_VALUE_4, "tariff-value-4", 21, 2, ZORIVEL_BINARY, 4)         \
  X(TARIFF_VALUE_5, "tariff-value-5", 23, 2, ZORIVEL_BINARY, 4)         \
  X(TARIFF_VALUE_6, "tariff-value-6", 25, 2, ZORIVEL_BINARY, 4)         \
  X(TARIFF_VALUE_7, "tariff-value-7", 27, 2, ZORIVEL_BINARY, 4)

#define ZORIVEL_CDR_ENTRY_FIELDS(X)                                     \
  X(CDR_ID, "cdr-id", 0, 10, ZORIVEL_CHARACTERS, 0)                     \
  X(CALLING_NUMBER, "calling-number", 10, 11, ZORIVEL_CHARACTERS, 0)    \
  X(CALLED_NUMBER, "called-number", 21, 11, ZORIVEL_CHARACTERS, 0)      \
  X(START_TIME, "start-time", 32, 14, ZORIVEL_CHARACTERS, 0)            \
  X(CDR_QUANTITY, "cdr-quantity", 46, 4, ZORIVEL_BINARY, 9)             \
  X(CDR_TYPE, "cdr-type", 50, 2, ZORIVEL_CHARACTERS, 0)                 \
  X(CDR_FLAG, "cdr-flag", 52, 1, ZORIVEL_CHARACTERS, 0)

/* X(id, name, offset, width, kind, digits); the tables are the entries'
 * area: width = entries * entry size. */
#define ZORIVEL_AREA_ITEMS(X)                                           \
  X(TARIFF_TABLE, "tariff-table", 0, 145, 0, 0)                         \
  X(TARIFF_COUNT, "tariff-count", 145, 1, ZORIVEL_BINARY, 2)            \
  X(CDR_COUNT, "cdr-count", 146, 1, ZORIVEL_BINARY, 2)                  \
  X(CDR_TABLE, "cdr-table", 147, 424, 0, 0)                             \
  X(TRAILER_FIELD_1, "trailer-field-1", 571, 2, ZORIVEL_BINARY, 4)      \
  X(TRAILER_FIELD_2, "trailer-field-2", 573, 4, ZORIVEL_ZEROS, 0)

#define ZORIVEL_OFFSET_ENUM_(id, name, offset, width, kind, digits) \
  ZORIVEL_##id = (offset), ZORIVEL_##id##_WIDTH = (width),

/* ZORIVEL_<ID> is the field's offset, ZORIVEL_<ID>_WIDTH its width. */
enum { ZORIVEL_TARIFF_ENTRY_FIELDS(ZORIVEL_OFFSET_ENUM_) };
enum { ZORIVEL_CDR_ENTRY_FIELDS(ZORIVEL_OFFSET_ENUM_) };
enum { ZORIVEL_AREA_ITEMS(ZORIVEL_OFFSET_ENUM_) };

enum {
  ZORIVEL_AREA_SIZE = 577,
  ZORIVEL_TARIFF_ENTRY_SIZE = 29,
  ZORIVEL_TARIFF_ENTRIES = 5,
  ZORIVEL_CDR_ENTRY_SIZE = 53,
  ZORIVEL_CDR_ENTRIES = 8
};

/* Area offset of tariff-entry n and cdr-entry n, n from 1. */
#define ZORIVEL_TARIFF_ENTRY(n) \
  (ZORIVEL_TARIFF_TABLE + ZORIVEL_TARIFF_ENTRY_SIZE * ((n) - 1))
#define ZORIVEL_CDR_ENTRY(n) (ZORIVEL_CDR_TABLE + ZORIVEL_CDR_ENTRY_SIZE * ((n) - 1))

/* One row of the field lists, for programs that walk the layout. */
struct zorivel_field {
  const char *name;
  unsigned short offset;
  unsigned short width;
  unsigned char kind;
  unsigned char digits;
};

#define ZORIVEL_FIELD_ROW_(id, name, offset, width, kind, digits) \
  {name, offset, width, kind, digits},

#ifdef __cplusplus
#define ZORIVEL_TABLE_ inline constexpr
#else
#define ZORIVEL_TABLE_ static const
#endif

ZORIVEL_TABLE_ struct zorivel_field zorivel_tariff_entry_fields[] = {
    ZORIVEL_TARIFF_ENTRY_FIELDS(ZORIVEL_FIELD_ROW_)};
ZORIVEL_TABLE_ struct zorivel_field zorivel_cdr_entry_fields[] = {
    ZORIVEL_CDR_ENTRY_FIELDS(ZORIVEL_FIELD_ROW_)};
ZORIVEL_TABLE_ struct zorivel_field zorivel_area_items[] = {
    ZORIVEL_AREA_ITEMS(ZORIVEL_FIELD_ROW_)};

#define ZORIVEL_COUNT_OF_(table) (sizeof(table) / sizeof((table)[0]))

/* Big-endian loads of unaligned fields. */
static inline uint16_t zorivel_load_be16(const unsigned char *p) {
  return (uint16_t)((unsigned)p[0] << 8 | (unsigned)p[1]);
}
static inline uint32_t zorivel_load_be32(const unsigned char *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 |
         (uint32_t)p[3];
}

/* Loads a binary field of 1, 2 or 4 bytes. */
static inline uint32_t zorivel_load_be(const unsigned char *p, size_t width) {
  return width == 4 ? zorivel_load_be32(p)
         : width == 2 ? zorivel_load_be16(p)
                      : (uint32_t)p[0];
}

#endif
