#include "load/tariff_plans.h"

#include <string.h>

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "area/literals.h"
#include "area/text.h"

namespace zorivel {
namespace {

using namespace literal;

constexpr unsigned value_fields = 7;  // tariff-value-1 to tariff-value-7

struct TariffPlan {
  Text<ZORIVEL_PLAN_CODE_WIDTH> code;
  Text<ZORIVEL_PLAN_NAME_WIDTH> name;
  const cob_field *values[value_fields];
};

// The five plans, entry 1 first.
constexpr TariffPlan plans[ZORIVEL_TARIFF_ENTRIES] = {
    {"P01", "BASIC   ", {&n3000, &n20, &n6000, &n20, &n50, &n10, &n30}},
    {"P02", "BUSINESS", {&n8000, &n10, &n30000, &n15, &n30, &n5, &n20}},
    {"P03", "UNLIMIT ", {&n20000, &n5, &n120000, &n5, &n20, &n3, &n10}},
    {"P04", "DATA    ", {&n5000, &n0, &n0, &n0, &n0, &n0, &n20}},
    {"P05", "CHEAP   ", {&n1000, &n30, &n1800, &n30, &n150, &n100, &n50}},
};

// The value fields follow plan-code and plan-name in the layout's list.
constexpr unsigned first_value_field = 2;
constexpr const zorivel_field *value_layout = &zorivel_tariff_entry_fields[first_value_field];
static_assert(ZORIVEL_COUNT_OF_(zorivel_tariff_entry_fields) == first_value_field + value_fields);
static_assert(value_layout[0].offset == ZORIVEL_TARIFF_VALUE_1);

// Module storage: the staging table, laid out exactly as the area's
// tariff-table, and copy-index with its descriptor.
unsigned char staging[ZORIVEL_TARIFF_TABLE_WIDTH];
unsigned char copy_index;
constinit cob_field copy_index_field = {sizeof copy_index, &copy_index, &binary_1_attr};

// The descriptors of the staging table's value fields, entry by entry, each
// for the one move into its field. The staging table lies in module storage,
// so their addresses are known when the library is built and each move costs
// no more than its call.
using EntryValueFields = cob_field[value_fields];
struct StagingValueFields {
  EntryValueFields entry[ZORIVEL_TARIFF_ENTRIES];
};
constinit StagingValueFields staging_value_fields = [] {
  StagingValueFields s{};
  for (unsigned n = 0; n < ZORIVEL_TARIFF_ENTRIES; ++n) {
    for (unsigned v = 0; v < value_fields; ++v) {
      unsigned width = value_layout[v].width;
      s.entry[n][v] = {width, staging + ZORIVEL_TARIFF_ENTRY_SIZE * n + value_layout[v].offset,
                       &binary_attr(width)};
    }
  }
  return s;
}();

}  // namespace

void tariff_initial_values() {
  // Entry 1, then copies of what is filled so far: 1, 2 and 4 entries, then
  // the fifth.
  static_assert(ZORIVEL_TARIFF_ENTRIES == 5);
  constexpr size_t entry = ZORIVEL_TARIFF_ENTRY_SIZE;
  memset(staging, ' ', ZORIVEL_TARIFF_VALUE_1);
  memset(staging + ZORIVEL_TARIFF_VALUE_1, 0x00, entry - ZORIVEL_TARIFF_VALUE_1);
  memcpy(staging + entry, staging, entry);
  memcpy(staging + 2 * entry, staging, 2 * entry);
  memcpy(staging + 4 * entry, staging, entry);
  copy_index = 0x00;
}

void tariff_step(unsigned char *area) {
  // Unrolled: the plans are constants, so each text becomes stores of
  // immediates and each move its call alone.
#pragma GCC unroll 5
  for (unsigned n = 0; n < ZORIVEL_TARIFF_ENTRIES; ++n) {
    const TariffPlan &plan = plans[n];
    unsigned char *entry = staging + ZORIVEL_TARIFF_ENTRY_SIZE * n;
    memcpy(entry + ZORIVEL_PLAN_CODE, plan.code.bytes, ZORIVEL_PLAN_CODE_WIDTH);
    memcpy(entry + ZORIVEL_PLAN_NAME, plan.name.bytes, ZORIVEL_PLAN_NAME_WIDTH);
    EntryValueFields &fields = staging_value_fields.entry[n];
#pragma GCC unroll 7
    for (unsigned v = 0; v < value_fields; ++v) move(*plan.values[v], fields[v]);
  }

  tariff_count_field.data = area + ZORIVEL_TARIFF_COUNT;
  move(n5, tariff_count_field);

  // The bound is the table's room, not tariff-count. Each
  // pass copies one entry; its fields lie back to back in both places and
  // have the same form, so one byte copy of the entry carries every field
  // unchanged.
  move(n1, copy_index_field);
  while (copy_index <= ZORIVEL_TARIFF_ENTRIES) {
    size_t at = ZORIVEL_TARIFF_ENTRY_SIZE * (copy_index - 1u);
    memcpy(area + ZORIVEL_TARIFF_TABLE + at, staging + at, ZORIVEL_TARIFF_ENTRY_SIZE);
    ++copy_index;
  }
}

}  // namespace zorivel
