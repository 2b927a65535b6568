/*
 * Prints one line by passing the runtime five fields in order: three constant texts and, between
 * them, the area's two counts, whose shared descriptors are pointed at the caller's area on each
 * call.
 */
#include "load/summary_line.h"

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "area/text.h"

namespace zorivel {
namespace {

constexpr cob_field_attr text_attr = {COB_TYPE_ALPHANUMERIC, 0, 0, COB_FLAG_CONSTANT,
                                      nullptr};

constexpr Text<16> head = "ZORIVEL: tariff=";
constexpr Text<6> middle = " cdrs=";
constexpr Text<7> tail = " loaded";

template <size_t N>
constexpr cob_field text_field(const Text<N> &t) {
  // The descriptor's data pointer is not const; the texts are, so nothing may write through it.
  return {N, const_cast<unsigned char *>(t.bytes), &text_attr};
}

constinit cob_field head_field = text_field(head);
constinit cob_field middle_field = text_field(middle);
constinit cob_field tail_field = text_field(tail);

}  // namespace

void summary_line(unsigned char *area) {
  // Pointed anew before the display, so the line shows the area's bytes now.
  cdr_count_field.data = area + ZORIVEL_CDR_COUNT;
  tariff_count_field.data = area + ZORIVEL_TARIFF_COUNT;
  // The 5 must equal the number of field pointers that follow.
  cob_display(0, 1, 5, &head_field, &tariff_count_field, &middle_field, &cdr_count_field,
              &tail_field);
}

}  // namespace zorivel
