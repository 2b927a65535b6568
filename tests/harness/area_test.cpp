// COMMONMEMORY after normal calls: the whole 577-byte image, whatever the
// area held before and whatever another program changed between calls; the
// byte order of the binary fields; nothing written at or beyond byte 577.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "tests/harness/fixture.h"

namespace harness {
namespace {

using spy::Op;

// "byte 11: want 00, got B8" for up to 12 differing bytes.
std::string differences(const Image &want, const unsigned char *got) {
  std::string out;
  int shown = 0;
  for (unsigned k = 0; k < want.size(); ++k) {
    if (want[k] == got[k]) continue;
    if (++shown > 12) return out + " ...";
    char line[64];
    std::snprintf(line, sizeof line, "\n  byte %u: want %02X, got %02X", k, want[k], got[k]);
    out += line;
  }
  return out;
}

#define EXPECT_AREA(area)                                                   \
  do {                                                                      \
    const Image want_ = expected_area();                                    \
    EXPECT_EQ(std::memcmp((area), want_.data(), want_.size()), 0)           \
        << differences(want_, (area));                                      \
  } while (0)

class Area : public ModuleTest {};

TEST_F(Area, FirstCallWritesTheWholeImageOverAnyEarlierContent) {
  for (unsigned char fill : {0xFF, 0x00, 0x20}) {
    in_fresh_process([fill] {
      unsigned char *area = commonmemory();
      std::memset(area, fill, ZORIVEL_AREA_SIZE);
      quiet_call();
      EXPECT_AREA(area);
    });
  }
}

// What another program, or the runtime, does between two normal calls.
struct Between {
  const char *what;
  std::function<void(unsigned char *area)> change;
};

void PrintTo(const Between &b, std::ostream *os) { *os << b.what; }

class AreaBetweenCalls : public ModuleTest, public ::testing::WithParamInterface<Between> {};

TEST_P(AreaBetweenCalls, NextCallRestoresTheImage) {
  const Between &b = GetParam();
  in_fresh_process([&b] {
    unsigned char *area = commonmemory();
    std::memset(area, 0xFF, ZORIVEL_AREA_SIZE);
    quiet_call();
    b.change(area);
    quiet_call();
    EXPECT_AREA(area);
    quiet_call();
    EXPECT_AREA(area);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Area, AreaBetweenCalls,
    ::testing::Values(
        Between{"nothing", [](unsigned char *) {}},
        Between{"the count bytes",
                [](unsigned char *a) {
                  a[ZORIVEL_TARIFF_COUNT] = 0x63;
                  a[ZORIVEL_CDR_COUNT] = 0x00;
                }},
        Between{"a call detail record",
                [](unsigned char *a) {
                  std::memset(a + ZORIVEL_CDR_ENTRY(4), 'X', ZORIVEL_CDR_ENTRY_SIZE);
                }},
        Between{"a tariff plan",
                [](unsigned char *a) {
                  std::memset(a + ZORIVEL_TARIFF_ENTRY(3), 0x00, ZORIVEL_TARIFF_ENTRY_SIZE);
                }},
        Between{"the trailer",
                [](unsigned char *a) {
                  std::memset(a + ZORIVEL_TRAILER_FIELD_1, 0xFF,
                              ZORIVEL_TRAILER_FIELD_1_WIDTH + ZORIVEL_TRAILER_FIELD_2_WIDTH);
                }},
        Between{"every byte",
                [](unsigned char *a) { std::memset(a, 0xC3, ZORIVEL_AREA_SIZE); }},
        Between{"a cancel, then every byte",
                [](unsigned char *a) {
                  EXPECT_EQ(module_under_test().body(-1, nullptr), 0);
                  std::memset(a, 0xFF, ZORIVEL_AREA_SIZE);
                }}));

TEST_F(Area, CancelLeavesTheLastCallsBytes) {
  in_fresh_process([] {
    unsigned char *area = commonmemory();
    quiet_call();
    EXPECT_EQ(body(-1), 0);
    EXPECT_EQ(record(), nullptr);
    EXPECT_AREA(area);
  });
}

// Single bytes and fields at their offsets, spelt out here from the
// oracle's values rather than taken from the expected image, so that the
// image's own encoder and the header's offsets are checked too.
struct Bytes {
  const char *field;
  unsigned offset;
  std::vector<unsigned char> bytes;
};

using Spelt = std::vector<unsigned char>;

// value in width bytes, most significant first.
Spelt big_endian(std::uint32_t value, unsigned width) {
  Spelt out;
  for (unsigned k = width; k-- > 0;) out.push_back(static_cast<unsigned char>(value >> (8 * k)));
  return out;
}

Spelt text(const char *t) { return Spelt(t, t + std::strlen(t)); }

Spelt operator+(Spelt a, const Spelt &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Area, BinaryFieldsAreBigEndianAndTextsHaveNoTerminator) {
  const Plan *p = expected_plans;
  const CallRecord *r = expected_records;
  auto byte = [](const Spelt &s, unsigned k) { return Spelt{s[k]}; };
  auto flag = [](char c) { return Spelt{static_cast<unsigned char>(c)}; };
  const Bytes cases[] = {
      {"plan 1 tariff-value-1", 11, big_endian(p[0].values[0], 4)},
      {"plan 3 tariff-value-3", 58 + 17, big_endian(p[2].values[2], 4)},
      {"plan 4 tariff-value-2 to -7", 87 + 15,
       big_endian(p[3].values[1], 2) + big_endian(p[3].values[2], 4) +
           big_endian(p[3].values[3], 2) + big_endian(p[3].values[4], 2) +
           big_endian(p[3].values[5], 2) + big_endian(p[3].values[6], 2)},
      {"plan 5 tariff-value-5", 116 + 23, big_endian(p[4].values[4], 2)},
      {"plan 1 code, then name, then tariff-value-1", 0,
       text(p[0].code) + text(p[0].name) + byte(big_endian(p[0].values[0], 4), 0)},
      {"plan 3 name's last byte, then tariff-value-1", 58 + 10,
       byte(text(p[2].name), 7) + byte(big_endian(p[2].values[0], 4), 0)},
      {"tariff-count", 145, big_endian(expected_tariff_count, 1)},
      {"cdr-count", 146, big_endian(expected_cdr_count, 1)},
      {"record 1 cdr-id then calling-number", 147 + 9,
       byte(text(r[0].id), 9) + byte(text(r[0].calling), 0)},
      {"record 1 cdr-quantity", 193, big_endian(r[0].quantity, 4)},
      {"record 1 cdr-type, cdr-flag", 197, text(r[0].type) + flag(r[0].flag)},
      {"record 5 cdr-quantity", 359 + 46, big_endian(r[4].quantity, 4)},
      {"record 6 cdr-flag", 464, flag(r[5].flag)},
      {"record 8 cdr-quantity", 518 + 46, big_endian(r[7].quantity, 4)},
      {"record 8 cdr-flag, then trailer-field-1", 570,
       flag(r[7].flag) + big_endian(expected_trailer_field_1, 2)},
      {"trailer-field-2", 573, {0x00, 0x00, 0x00, 0x00}},
  };
  in_fresh_process([&] {
    unsigned char *area = commonmemory();
    std::memset(area, 0xFF, ZORIVEL_AREA_SIZE);
    quiet_call();
    for (const Bytes &c : cases) {
      std::vector<unsigned char> got(area + c.offset, area + c.offset + c.bytes.size());
      EXPECT_EQ(got, c.bytes) << c.field << " at byte " << c.offset;
    }
  });
}

// The test obtains the area first with room to spare; the module's request
// for 577 bytes then gets the same storage (the runtime warns about the
// smaller size), and the spare bytes show any write past byte 576.
TEST_F(Area, NothingIsWrittenAtOrBeyondByte577) {
  in_fresh_process([] {
    constexpr int room = ZORIVEL_AREA_SIZE + 64;
    auto *area = static_cast<unsigned char *>(cob_external_addr(ZORIVEL_AREA_NAME, room));
    std::memset(area, 0xFF, room);
    quiet_call();
    EXPECT_EQ(spy::of(Op::external_addr).at(0).address, area);
    EXPECT_AREA(area);
    for (int k = ZORIVEL_AREA_SIZE; k < room; ++k) EXPECT_EQ(area[k], 0xFF) << "byte " << k;
  });
}

// The tariff plans are built in the module's staging table, which the moves'
// destinations reveal; after a call it equals area bytes 0 to 144, and
// copy-index has ended its loop at 6.
TEST_F(Area, StagingTableEqualsTheTariffTableAfterACall) {
  in_fresh_process([] {
    quiet_call();
    for (int round = 0; round < 2; ++round) {
      std::memset(commonmemory(), 0xFF, ZORIVEL_AREA_SIZE);
      spy::clear();
      quiet_call();
      const auto moves = spy::of(Op::move);
      ASSERT_EQ(moves.size(), 46u);
      const unsigned char *staging = moves[0].items[1].data - ZORIVEL_TARIFF_VALUE_1;
      EXPECT_EQ(std::memcmp(staging, commonmemory(), ZORIVEL_TARIFF_TABLE_WIDTH), 0);
      // The move of 1 into copy-index, right after the tariff-count move.
      const spy::Field &copy_index = moves[36].items[1];
      ASSERT_EQ(copy_index.size, 1u);
      EXPECT_EQ(copy_index.data[0], 6);
    }
  });
}

}  // namespace
}  // namespace harness
