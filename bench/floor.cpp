// zorivel_floor [N]: the floor under a call of ZORIVEL. Each step makes only
// the runtime operations that one normal call must make, with arguments of
// the same shapes: cob_module_global_enter; the 46 numeric moves of a call
// (35 tariff values, tariff-count, copy-index, cdr-count, 8 quantities), the
// same literal values into unsigned big-endian binary descriptors of the
// same widths; one cob_display of the five items of the summary line; and
// cob_module_leave. There are no byte copies and no loops: the moves are
// unrolled calls on descriptors prepared before the loop.
#include <libcob.h>

#include <array>
#include <utility>

#include "area/commonmemory.h"
#include "bench/loop_driver.h"
#include "bench/runtime.h"

namespace {

// Numeric display constants: the value's digits, their count as digits.
#define FLOOR_LITERAL(v)                                                      \
  constexpr unsigned char digits_##v[] = #v;                                  \
  constexpr cob_field_attr attr_##v = {COB_TYPE_NUMERIC_DISPLAY,              \
                                       sizeof digits_##v - 1, 0,              \
                                       COB_FLAG_CONSTANT, nullptr};           \
  constexpr cob_field n##v = {sizeof digits_##v - 1,                          \
                              const_cast<unsigned char *>(digits_##v), &attr_##v};
FLOOR_LITERAL(0)
FLOOR_LITERAL(1)
FLOOR_LITERAL(3)
FLOOR_LITERAL(5)
FLOOR_LITERAL(8)
FLOOR_LITERAL(10)
FLOOR_LITERAL(15)
FLOOR_LITERAL(20)
FLOOR_LITERAL(30)
FLOOR_LITERAL(45)
FLOOR_LITERAL(50)
FLOOR_LITERAL(100)
FLOOR_LITERAL(120)
FLOOR_LITERAL(150)
FLOOR_LITERAL(300)
FLOOR_LITERAL(600)
FLOOR_LITERAL(900)
FLOOR_LITERAL(1000)
FLOOR_LITERAL(1200)
FLOOR_LITERAL(1800)
FLOOR_LITERAL(3000)
FLOOR_LITERAL(5000)
FLOOR_LITERAL(6000)
FLOOR_LITERAL(8000)
FLOOR_LITERAL(20000)
FLOOR_LITERAL(30000)
FLOOR_LITERAL(120000)
#undef FLOOR_LITERAL

constexpr unsigned short swap_trunc = COB_FLAG_BINARY_SWAP | COB_FLAG_BINARY_TRUNC;
constexpr cob_field_attr binary_1 = {COB_TYPE_NUMERIC_BINARY, 2, 0, swap_trunc, nullptr};
constexpr cob_field_attr binary_2 = {COB_TYPE_NUMERIC_BINARY, 4, 0, swap_trunc, nullptr};
constexpr cob_field_attr binary_4 = {COB_TYPE_NUMERIC_BINARY, 9, 0, swap_trunc, nullptr};

constexpr const cob_field_attr *binary(unsigned width) {
  return width == 4 ? &binary_4 : width == 2 ? &binary_2 : &binary_1;
}

// Scratch storage in the place of the area, the staging table and copy-index.
unsigned char area[ZORIVEL_AREA_SIZE];
unsigned char staging[ZORIVEL_TARIFF_TABLE_WIDTH];
unsigned char copy_index;

constexpr unsigned plans = ZORIVEL_TARIFF_ENTRIES;
constexpr unsigned values = 7;  // tariff-value-1 to tariff-value-7
constexpr unsigned records = ZORIVEL_CDR_ENTRIES;
constexpr size_t move_count = plans * values + 3 + records;
static_assert(move_count == 46);

constexpr const cob_field *tariff_values[plans][values] = {
    {&n3000, &n20, &n6000, &n20, &n50, &n10, &n30},
    {&n8000, &n10, &n30000, &n15, &n30, &n5, &n20},
    {&n20000, &n5, &n120000, &n5, &n20, &n3, &n10},
    {&n5000, &n0, &n0, &n0, &n0, &n0, &n20},
    {&n1000, &n30, &n1800, &n30, &n150, &n100, &n50},
};
constexpr const cob_field *quantities[records] = {&n120, &n45,   &n300, &n600,
                                                  &n1,   &n1200, &n900, &n1800};

// The moves in the order of a call: tariff values into the staging table,
// tariff-count, copy-index, cdr-count, the quantities into the records.
constexpr std::array<const cob_field *, move_count> sources = [] {
  std::array<const cob_field *, move_count> s{};
  size_t k = 0;
  for (auto &plan : tariff_values)
    for (const cob_field *v : plan) s[k++] = v;
  s[k++] = &n5;
  s[k++] = &n1;
  s[k++] = &n8;
  for (const cob_field *q : quantities) s[k++] = q;
  return s;
}();

constinit std::array<cob_field, move_count> targets = [] {
  std::array<cob_field, move_count> t{};
  size_t k = 0;
  for (unsigned p = 0; p < plans; ++p) {
    for (unsigned v = 0; v < values; ++v) {
      const zorivel_field &f = zorivel_tariff_entry_fields[2 + v];
      t[k++] = {f.width, staging + ZORIVEL_TARIFF_ENTRY_SIZE * p + f.offset, binary(f.width)};
    }
  }
  t[k++] = {1, area + ZORIVEL_TARIFF_COUNT, &binary_1};
  t[k++] = {1, &copy_index, &binary_1};
  t[k++] = {1, area + ZORIVEL_CDR_COUNT, &binary_1};
  for (unsigned r = 0; r < records; ++r)
    t[k++] = {ZORIVEL_CDR_QUANTITY_WIDTH,
              area + ZORIVEL_CDR_TABLE + ZORIVEL_CDR_ENTRY_SIZE * r + ZORIVEL_CDR_QUANTITY,
              &binary_4};
  return t;
}();

constexpr cob_field_attr text = {COB_TYPE_ALPHANUMERIC, 0, 0, COB_FLAG_CONSTANT, nullptr};
constexpr unsigned char head_text[] = "ZORIVEL: tariff=";
constexpr unsigned char middle_text[] = " cdrs=";
constexpr unsigned char tail_text[] = " loaded";
cob_field head = {sizeof head_text - 1, const_cast<unsigned char *>(head_text), &text};
cob_field middle = {sizeof middle_text - 1, const_cast<unsigned char *>(middle_text), &text};
cob_field tail = {sizeof tail_text - 1, const_cast<unsigned char *>(tail_text), &text};
cob_field tariff_count = {1, area + ZORIVEL_TARIFF_COUNT, &binary_1};
cob_field cdr_count = {1, area + ZORIVEL_CDR_COUNT, &binary_1};

cob_module *module;

template <size_t... I>
inline void move_all(std::index_sequence<I...>) {
  (cob_move(const_cast<cob_field *>(sources[I]), &targets[I]), ...);
}

void floor_call() {
  cob_global *global;
  cob_module_global_enter(&module, &global, 0, 0, nullptr);
  move_all(std::make_index_sequence<move_count>{});
  cob_display(0, 1, 5, &head, &tariff_count, &middle, &cdr_count, &tail);
  cob_module_leave(module);
}

// The record settings that the moves and the display read, as the module
// sets them; made once, before the loop.
void prepare_record() {
  cob_global *global;
  cob_module_global_enter(&module, &global, 0, 0, nullptr);
  module->module_name = "FLOOR";
  module->module_param_cnt = 1;
  module->decimal_point = '.';
  module->currency_symbol = '$';
  module->numeric_separator = ',';
  module->flag_filename_mapping = 1;
  module->flag_binary_truncate = 1;
  module->flag_pretty_display = 1;
  cob_module_leave(module);
}

}  // namespace

int main(int argc, char **argv) {
  using namespace zorivel::bench;
  start_runtime();
  prepare_record();
  silence_stdout();
  floor_call();  // warm-up outside the count: the runtime's lazy bindings
  return run_loop("floor", argc > 1 ? argv[1] : nullptr, floor_call);
}
