// The runtime operations of a normal call: the 46 moves of the steady state
// with their sources and destinations, the first call's two extra moves, the
// literals shared between fields, and the one display.
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tests/harness/fixture.h"

namespace harness {
namespace {

using spy::Op;

constexpr unsigned short numeric_display = 0x10, numeric_binary = 0x11, alphanumeric = 0x21;
constexpr unsigned short flag_signed = 0x0001, flag_constant = 0x1000;
constexpr unsigned short unsigned_binary = 0x0820, signed_binary = 0x0821;

// What one move should do: the value, and the destination's width, digits
// and flags; at is the area offset, or none for module storage.
struct Move {
  std::uint32_t value;
  unsigned size, digits;
  unsigned short flags;
  std::optional<unsigned> at;
  std::string what;
};

// The 46 moves of every normal call, in order.
std::vector<Move> steady_moves() {
  std::vector<Move> m;
  for (unsigned n = 0; n < ZORIVEL_TARIFF_ENTRIES; ++n)
    for (unsigned k = 0; k < 7; ++k) {
      unsigned width = tariff_value_places[k].width;
      m.push_back({expected_plans[n].values[k], width, width == 4 ? 9u : 4u, unsigned_binary,
                   std::nullopt, "plan " + std::to_string(n + 1) + " tariff-value-" + std::to_string(k + 1)});
    }
  m.push_back({5, 1, 2, unsigned_binary, ZORIVEL_TARIFF_COUNT, "tariff-count"});
  m.push_back({1, 1, 2, unsigned_binary, std::nullopt, "copy-index"});
  m.push_back({8, 1, 2, unsigned_binary, ZORIVEL_CDR_COUNT, "cdr-count"});
  for (unsigned n = 1; n <= ZORIVEL_CDR_ENTRIES; ++n)
    m.push_back({expected_records[n - 1].quantity, 4, 9, unsigned_binary,
                 ZORIVEL_CDR_ENTRY(n) + ZORIVEL_CDR_QUANTITY,
                 "record " + std::to_string(n) + " cdr-quantity"});
  return m;
}

// The moves of the first call: result word 0 and trailer-source 5 first.
std::vector<Move> first_moves() {
  std::vector<Move> m = {{0, 4, 8, signed_binary, std::nullopt, "result-word"},
                         {5, 2, 4, unsigned_binary, std::nullopt, "trailer-source"}};
  for (const Move &s : steady_moves()) m.push_back(s);
  return m;
}

std::optional<unsigned> area_offset(const unsigned char *data) {
  const unsigned char *area = commonmemory();
  if (data < area || data >= area + ZORIVEL_AREA_SIZE) return std::nullopt;
  return static_cast<unsigned>(data - area);
}

// The source of a move is a numeric literal: a numeric display constant
// whose digit count is its length, scale 0, no sign, and whose bytes are
// the value's digits without leading zeros.
void expect_literal(const spy::Field &src, std::uint32_t value, const std::string &what) {
  ASSERT_NE(src.attr, nullptr) << what;
  EXPECT_EQ(src.attr->type, numeric_display) << what;
  EXPECT_EQ(src.attr->digits, src.size) << what;
  EXPECT_EQ(src.attr->scale, 0) << what;
  EXPECT_TRUE(src.attr->flags & flag_constant) << what;
  EXPECT_FALSE(src.attr->flags & flag_signed) << what;
  EXPECT_EQ(src.bytes, std::to_string(value)) << what;
}

void expect_moves(const std::vector<Move> &want) {
  const auto moves = spy::of(Op::move);
  ASSERT_EQ(moves.size(), want.size());
  const unsigned char *staging = nullptr;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Move &w = want[k];
    const spy::Field &src = moves[k].items[0], &dst = moves[k].items[1];
    expect_literal(src, w.value, w.what);
    ASSERT_NE(dst.attr, nullptr) << w.what;
    EXPECT_EQ(dst.size, w.size) << w.what;
    EXPECT_EQ(dst.attr->type, numeric_binary) << w.what;
    EXPECT_EQ(dst.attr->digits, w.digits) << w.what;
    EXPECT_EQ(dst.attr->scale, 0) << w.what;
    EXPECT_EQ(dst.attr->flags, w.flags) << w.what;
    EXPECT_EQ(dst.attr->pic, nullptr) << w.what;
    EXPECT_EQ(area_offset(dst.data), w.at) << w.what;
  }
  // The 35 tariff values go to one staging table laid out as the area's
  // tariff-table.
  std::size_t first = want.size() - 46;
  staging = moves[first].items[1].data - ZORIVEL_TARIFF_VALUE_1;
  for (unsigned n = 0; n < ZORIVEL_TARIFF_ENTRIES; ++n)
    for (unsigned k = 0; k < 7; ++k)
      EXPECT_EQ(moves[first + 7 * n + k].items[1].data,
                staging + ZORIVEL_TARIFF_ENTRY_SIZE * n + tariff_value_places[k].offset)
          << "plan " << n + 1 << " tariff-value-" << k + 1;
}

class Operations : public ModuleTest {};

TEST_F(Operations, SteadyStateCallMovesDisplaysAndLeavesOnce) {
  in_fresh_process([] {
    quiet_call();
    for (int round = 0; round < 2; ++round) {
      spy::clear();
      quiet_call();
      std::vector<Op> want = {Op::get_global_ptr, Op::global_enter};
      want.insert(want.end(), 46, Op::move);
      want.insert(want.end(), {Op::display, Op::leave});
      ASSERT_EQ(spy::ops(), want) << describe(spy::ops());
      expect_moves(steady_moves());
    }
  });
}

TEST_F(Operations, FirstCallMovesTheResultWordAndTrailerSourceFirst) {
  in_fresh_process([] {
    quiet_call();
    expect_moves(first_moves());
    EXPECT_EQ(body(-1), 0);
    spy::clear();
    quiet_call();
    expect_moves(first_moves());
  });
}

// One literal per value: every move of a value uses the same descriptor, and
// different values use different ones.
TEST_F(Operations, EachValueHasOneSharedLiteral) {
  in_fresh_process([] {
    quiet_call();
    quiet_call();
    std::map<std::string, const cob_field *> by_value;
    std::set<const cob_field *> seen;
    for (const spy::Call &m : spy::of(Op::move)) {
      const spy::Field &src = m.items[0];
      auto [it, added] = by_value.emplace(src.bytes, src.self);
      if (added)
        EXPECT_TRUE(seen.insert(src.self).second) << "value " << src.bytes << " shares a literal";
      else
        EXPECT_EQ(src.self, it->second) << "value " << src.bytes << " has two literals";
    }
  });
}

TEST_F(Operations, DisplayShowsTheCountBytesThroughTheCountDescriptors) {
  in_fresh_process([] {
    for (int round = 0; round < 2; ++round) {
      spy::clear();
      quiet_call();
      const auto displays = spy::of(Op::display);
      ASSERT_EQ(displays.size(), 1u);
      const spy::Call &d = displays[0];
      EXPECT_EQ(d.device, 0);
      EXPECT_EQ(d.newline, 1);
      ASSERT_EQ(d.number, 5);
      ASSERT_EQ(d.items.size(), 5u);

      const char *texts[] = {"ZORIVEL: tariff=", nullptr, " cdrs=", nullptr, " loaded"};
      for (int k : {0, 2, 4}) {
        ASSERT_NE(d.items[k].attr, nullptr);
        EXPECT_EQ(d.items[k].attr->type, alphanumeric) << "item " << k + 1;
        EXPECT_EQ(d.items[k].bytes, texts[k]) << "item " << k + 1;
      }
      const auto moves = spy::of(Op::move);
      const spy::Field &tariff = d.items[1], &cdr = d.items[3];
      EXPECT_EQ(area_offset(tariff.data), ZORIVEL_TARIFF_COUNT);
      EXPECT_EQ(area_offset(cdr.data), ZORIVEL_CDR_COUNT);
      for (const spy::Field *count : {&tariff, &cdr}) {
        EXPECT_EQ(count->size, 1u);
        ASSERT_NE(count->attr, nullptr);
        EXPECT_EQ(count->attr->type, numeric_binary);
        EXPECT_EQ(count->attr->digits, 2);
        EXPECT_EQ(count->attr->scale, 0);
        EXPECT_EQ(count->attr->flags, unsigned_binary);
      }
      // The same descriptors that received the counts.
      std::size_t first = moves.size() - 46;
      EXPECT_EQ(tariff.self, moves[first + 35].items[1].self);
      EXPECT_EQ(cdr.self, moves[first + 37].items[1].self);
    }
  });
}

}  // namespace
}  // namespace harness
