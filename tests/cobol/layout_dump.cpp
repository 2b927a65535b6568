// Prints the layout of COMMONMEMORY that area/commonmemory.h declares, in
// the report form of layout_report.cob: one line per item,
// "<item> [<entry>] [<field>] <offset> <length>", offsets from the area's
// first byte, every field of every entry of both tables.
#include <cstdio>

#include "area/commonmemory.h"

namespace {

template <size_t N>
void entries(const char *item, unsigned table, unsigned count, unsigned size,
             const zorivel_field (&fields)[N]) {
  for (unsigned n = 1; n <= count; ++n) {
    unsigned entry = table + size * (n - 1);
    std::printf("%s %u %u %u\n", item, n, entry, size);
    for (const zorivel_field &f : fields)
      std::printf("%s %u %s %u %u\n", item, n, f.name, entry + f.offset, f.width);
  }
}

}  // namespace

int main() {
  std::printf("area 0 %u\n", unsigned{ZORIVEL_AREA_SIZE});
  for (const zorivel_field &item : zorivel_area_items) {
    std::printf("%s %u %u\n", item.name, item.offset, item.width);
    if (item.offset == ZORIVEL_TARIFF_TABLE && item.width == ZORIVEL_TARIFF_TABLE_WIDTH)
      entries("tariff-entry", item.offset, ZORIVEL_TARIFF_ENTRIES, ZORIVEL_TARIFF_ENTRY_SIZE,
              zorivel_tariff_entry_fields);
    if (item.offset == ZORIVEL_CDR_TABLE && item.width == ZORIVEL_CDR_TABLE_WIDTH)
      entries("cdr-entry", item.offset, ZORIVEL_CDR_ENTRIES, ZORIVEL_CDR_ENTRY_SIZE,
              zorivel_cdr_entry_fields);
  }
  return 0;
}
