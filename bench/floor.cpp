// zorivel_floor [N]: the floor under a call of ZORIVEL. Each step makes only
// the runtime operations that one normal call must make, with arguments of
// the same shapes: cob_module_global_enter; the 46 numeric moves of a call
// (35 tariff values, tariff-count, copy-index, cdr-count, 8 quantities), the
// same literal values (the tests' oracle's) into unsigned big-endian binary
// descriptors of the same widths; one cob_display of the five items of the
// summary line; and cob_module_leave. There are no byte copies and no loops: the moves are
// unrolled calls on descriptors prepared before the loop.
#include <libcob.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "area/commonmemory.h"
#include "area/descriptors.h"
#include "bench/loop_driver.h"
#include "bench/runtime.h"
#include "frame/module_settings.h"
#include "tests/common/expected_area.h"

namespace {

using zorivel::binary_1_attr;
using zorivel::binary_4_attr;
using zorivel::binary_attr;

// Scratch storage in the place of the area, the staging table and copy-index.
unsigned char area[ZORIVEL_AREA_SIZE];
unsigned char staging[ZORIVEL_TARIFF_TABLE_WIDTH];
unsigned char copy_index;

constexpr unsigned plans = ZORIVEL_TARIFF_ENTRIES;
constexpr unsigned values = harness::tariff_values;
constexpr unsigned records = ZORIVEL_CDR_ENTRIES;
constexpr size_t move_count = plans * values + 3 + records;
static_assert(move_count == 46);
// The value fields follow plan-code and plan-name in the layout's list.
constexpr unsigned first_value_field = 2;
static_assert(ZORIVEL_COUNT_OF_(zorivel_tariff_entry_fields) == first_value_field + values);

// The sources of the moves in the order of a call (tariff values into the
// staging table, tariff-count, copy-index, cdr-count, the quantities into
// the records): numeric display constants of the oracle's values, as the
// module's literals are (the value's digits, no sign, no leading zero, their
// count as digits). Made before the loop.
struct Literal {
  char digits[11];
  cob_field_attr attr;
};
std::array<Literal, move_count> literals;
std::array<cob_field, move_count> sources;

void prepare_sources() {
  size_t k = 0;
  auto literal = [&k](std::uint32_t value) {
    Literal &l = literals[k];
    const int n = std::snprintf(l.digits, sizeof l.digits, "%u", static_cast<unsigned>(value));
    l.attr = {COB_TYPE_NUMERIC_DISPLAY, static_cast<unsigned short>(n), 0, COB_FLAG_CONSTANT,
              nullptr};
    sources[k++] = {static_cast<size_t>(n), reinterpret_cast<unsigned char *>(l.digits), &l.attr};
  };
  for (const harness::Plan &plan : harness::expected_plans)
    for (std::uint32_t v : plan.values) literal(v);
  literal(harness::expected_tariff_count);
  literal(1);  // copy-index
  literal(harness::expected_cdr_count);
  for (const harness::CallRecord &r : harness::expected_records) literal(r.quantity);
}

constinit std::array<cob_field, move_count> targets = [] {
  std::array<cob_field, move_count> t{};
  size_t k = 0;
  for (unsigned p = 0; p < plans; ++p) {
    for (unsigned v = 0; v < values; ++v) {
      const zorivel_field &f = zorivel_tariff_entry_fields[first_value_field + v];
      t[k++] = {f.width, staging + ZORIVEL_TARIFF_ENTRY_SIZE * p + f.offset, &binary_attr(f.width)};
    }
  }
  t[k++] = {1, area + ZORIVEL_TARIFF_COUNT, &binary_1_attr};
  t[k++] = {1, &copy_index, &binary_1_attr};
  t[k++] = {1, area + ZORIVEL_CDR_COUNT, &binary_1_attr};
  for (unsigned r = 0; r < records; ++r)
    t[k++] = {ZORIVEL_CDR_QUANTITY_WIDTH,
              area + ZORIVEL_CDR_TABLE + ZORIVEL_CDR_ENTRY_SIZE * r + ZORIVEL_CDR_QUANTITY,
              &binary_4_attr};
  return t;
}();

constexpr cob_field_attr text = {COB_TYPE_ALPHANUMERIC, 0, 0, COB_FLAG_CONSTANT, nullptr};
constexpr unsigned char head_text[] = "ZORIVEL: tariff=";
constexpr unsigned char middle_text[] = " cdrs=";
constexpr unsigned char tail_text[] = " loaded";
cob_field head = {sizeof head_text - 1, const_cast<unsigned char *>(head_text), &text};
cob_field middle = {sizeof middle_text - 1, const_cast<unsigned char *>(middle_text), &text};
cob_field tail = {sizeof tail_text - 1, const_cast<unsigned char *>(tail_text), &text};
cob_field tariff_count = {1, area + ZORIVEL_TARIFF_COUNT, &binary_1_attr};
cob_field cdr_count = {1, area + ZORIVEL_CDR_COUNT, &binary_1_attr};

cob_module *module;

template <size_t... I>
inline void move_all(std::index_sequence<I...>) {
  (cob_move(&sources[I], &targets[I]), ...);
}

void floor_call() {
  cob_global *global;
  cob_module_global_enter(&module, &global, 0, 0, nullptr);
  move_all(std::make_index_sequence<move_count>{});
  cob_display(0, 1, 5, &head, &tariff_count, &middle, &cdr_count, &tail);
  cob_module_leave(module);
}

// The module's own record settings, which the moves and the display read;
// made once, before the loop.
void prepare_record() {
  cob_global *global;
  cob_module_global_enter(&module, &global, 0, 0, nullptr);
  module->module_name = "FLOOR";
  zorivel::set_module_settings(module);
  cob_module_leave(module);
}

}  // namespace

int main(int argc, char **argv) {
  using namespace zorivel::bench;
  start_runtime();
  prepare_record();
  prepare_sources();
  silence_stdout();
  floor_call();  // warm-up outside the count: the runtime's lazy bindings
  return run_loop("floor", argc > 1 ? argv[1] : nullptr, floor_call);
}
