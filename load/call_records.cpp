#include "load/call_records.h"

#include <stddef.h>
#include <string.h>

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "area/literals.h"
#include "area/text.h"

namespace zorivel {
namespace {

using namespace literal;

// cdr-id, calling-number, called-number and start-time, back to back as in
// the area, so that one byte copy writes the four fields.
struct CallTexts {
  Text<ZORIVEL_CDR_ID_WIDTH> id;
  Text<ZORIVEL_CALLING_NUMBER_WIDTH> calling;
  Text<ZORIVEL_CALLED_NUMBER_WIDTH> called;
  Text<ZORIVEL_START_TIME_WIDTH> start;
};
static_assert(ZORIVEL_CDR_ID == 0 && offsetof(CallTexts, calling) == ZORIVEL_CALLING_NUMBER &&
              offsetof(CallTexts, called) == ZORIVEL_CALLED_NUMBER &&
              offsetof(CallTexts, start) == ZORIVEL_START_TIME &&
              sizeof(CallTexts) == ZORIVEL_CDR_QUANTITY);

struct CallRecord {
  CallTexts texts;
  const cob_field *quantity;
  Text<ZORIVEL_CDR_TYPE_WIDTH> type;
  unsigned char flag;
};

// The eight records, record 1 first.
constexpr CallRecord records[ZORIVEL_CDR_ENTRIES] = {
    {"CDR0000001", "86138001380", "86139009990", "20250601083000", &n120, "01", 'N'},
    {"CDR0000002", "86138001380", "86137007770", "20250601084500", &n45, "01", 'N'},
    {"CDR0000003", "86138001380", "86136006660", "20250601090000", &n300, "01", 'N'},
    {"CDR0000004", "86139002100", "86138001380", "20250601100000", &n600, "01", 'N'},
    {"CDR0000005", "86139002100", "86138001380", "20250601110000", &n1, "02", 'N'},
    {"CDR0000006", "86137005500", "86139002100", "20250601120000", &n1200, "01", 'Y'},
    {"CDR0000007", "86138001380", "86136006660", "20250601130000", &n900, "03", 'N'},
    {"CDR0000008", "86137005500", "86135005550", "20250601140000", &n1800, "01", 'N'},
};

// Module storage: trailer-source, 2 bytes in the form of trailer-field-1.
unsigned char trailer_source[ZORIVEL_TRAILER_FIELD_1_WIDTH];
constinit cob_field trailer_source_field = {sizeof trailer_source, trailer_source,
                                            &binary_2_attr};

// The descriptor of each record's cdr-quantity in turn, pointed at the
// area right before its move. Static, not the step's local: cob_move takes
// its address, which would give the step a stack canary.
constinit cob_field quantity_field = {ZORIVEL_CDR_QUANTITY_WIDTH, nullptr, &binary_4_attr};

}  // namespace

void trailer_initial_value() { move(n5, trailer_source_field); }

void call_records_step(unsigned char *area) {
  cdr_count_field.data = area + ZORIVEL_CDR_COUNT;
  move(n8, cdr_count_field);

  unsigned char *entry = area + ZORIVEL_CDR_TABLE;
#pragma GCC unroll 8
  for (unsigned i = 0; i < ZORIVEL_CDR_ENTRIES; ++i) {
    const CallRecord &r = records[i];
    memcpy(entry + ZORIVEL_CDR_ID, &r.texts, sizeof(CallTexts));
    quantity_field.data = entry + ZORIVEL_CDR_QUANTITY;
    move(*r.quantity, quantity_field);
    memcpy(entry + ZORIVEL_CDR_TYPE, r.type.bytes, ZORIVEL_CDR_TYPE_WIDTH);
    entry[ZORIVEL_CDR_FLAG] = r.flag;
    entry += ZORIVEL_CDR_ENTRY_SIZE;
  }

  memcpy(area + ZORIVEL_TRAILER_FIELD_1, trailer_source, sizeof trailer_source);
  memset(area + ZORIVEL_TRAILER_FIELD_2, 0x00, ZORIVEL_TRAILER_FIELD_2_WIDTH);
}

}  // namespace zorivel
