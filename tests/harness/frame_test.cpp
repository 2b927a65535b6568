// The module frame: the module record, first and later calls, the result
// word, cancel and re-initialisation, the refused enter, the fatal cancel of
// an active module and the caller's parameter count.
#include <cstring>
#include <ctime>
#include <clocale>
#include <string>
#include <vector>

#include "tests/harness/fixture.h"

namespace harness {
namespace {

using spy::Op;

class Frame : public ModuleTest {};

// The ops of a normal call: the entry point's look at the runtime, the
// enter, then what the first-call initialisation adds, 46 moves, the line
// and the leave.
std::vector<Op> normal_call_ops(bool first) {
  // A first call comes to 54 operations and a later one to 50. The tests compare the whole list,
  // so a change in the order fails as well as a missing or additional call.
  std::vector<Op> ops = {Op::get_global_ptr, Op::global_enter};
  if (first) ops.insert(ops.end(), {Op::set_cancel, Op::external_addr, Op::move, Op::move});
  ops.insert(ops.end(), 46, Op::move);
  ops.insert(ops.end(), {Op::display, Op::leave});
  return ops;
}

// Every member of a fresh record gets a poison byte, except those that the
// runtime keeps for itself, so members that the module must set but leaves
// alone show.
void poison_new_records() {
  // The hook changes the record in place, so the members to keep are copied out before the fill
  // and put back after it. Without the poison, a member that the module forgot to set could pass
  // by already holding the expected zero.
  spy::on_new_record([](cob_module *r) {
    cob_module kept = *r;
    std::memset(static_cast<void *>(r), 0xA5, sizeof *r);
    r->next = kept.next;
    r->module_num_params = kept.module_num_params;
    r->flag_debug_trace = kept.flag_debug_trace;
    r->frame_ptr = kept.frame_ptr;
    r->section_name = kept.section_name;
    r->paragraph_name = kept.paragraph_name;
    r->statement = kept.statement;
  });
}

TEST_F(Frame, FirstCallFillsTheModuleRecord) {
  in_fresh_process([] {
    poison_new_records();
    // 99 and null are values that the hook has to replace; if the display never ran, the two
    // expectations on them would fail.
    unsigned active_during_call = 99;
    const cob_module *current_during_call = nullptr;
    // The record is active only while the call runs, so its active count and the runtime's current
    // program are sampled from inside the display.
    spy::on_display([&] {
      active_during_call = record()->module_active;
      current_during_call = cob_get_global_ptr()->cob_current_module;
    });
    quiet_call();
    cob_module *r = record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(active_during_call, 1u);
    EXPECT_EQ(current_during_call, r);

    EXPECT_STREQ(r->module_name, "ZORIVEL");
    EXPECT_STREQ(r->module_source, "ZO-RIVEL");
    EXPECT_STREQ(r->gc_version, "3.2");
    EXPECT_EQ(r->module_entry.funcvoid, reinterpret_cast<void *>(module_under_test().entry));
    EXPECT_EQ(r->module_cancel.funcvoid, reinterpret_cast<void *>(module_under_test().body));
    // module_path points at the module's own static text pointer.
    auto path = reinterpret_cast<std::uintptr_t>(r->module_path);
    // The end of the module's address range is exclusive. The check is on where the pointer lies,
    // not on the text it leads to.
    EXPECT_TRUE(path >= module_under_test().begin && path < module_under_test().end)
        << "module_path " << r->module_path << " lies outside ZORIVEL.so";
    EXPECT_NE(r->cob_procedure_params, nullptr);

    struct Number {
      const char *member;
      unsigned long long actual, expected;
    };
    // The members have different integer types; widening them to one type lets a single table and
    // loop compare them and name the member that differs.
    const Number numbers[] = {
        {"module_active", r->module_active, 0},
        {"module_type", r->module_type, 0},
        {"module_param_cnt", r->module_param_cnt, 1},
        {"ebcdic_sign", r->ebcdic_sign, 0},
        {"decimal_point", r->decimal_point, '.'},
        {"currency_symbol", r->currency_symbol, '$'},
        {"numeric_separator", r->numeric_separator, ','},
        {"flag_filename_mapping", r->flag_filename_mapping, 1},
        {"flag_binary_truncate", r->flag_binary_truncate, 1},
        {"flag_pretty_display", r->flag_pretty_display, 1},
        {"flag_host_sign", r->flag_host_sign, 0},
        {"flag_no_phys_canc", r->flag_no_phys_canc, 0},
        {"flag_main", r->flag_main, 0},
        {"flag_fold_call", r->flag_fold_call, 0},
        {"flag_exit_program", r->flag_exit_program, 0},
        {"flag_did_cancel", r->flag_did_cancel, 0},
        {"flag_dump_ready", r->flag_dump_ready, 0},
        {"xml_mode", r->xml_mode, 1},
        {"module_stmt", r->module_stmt, 0},
        // Members that the module leaves as the runtime made them.
        {"module_returning", r->module_returning, 0xA5A5A5A5u},
        {"flag_debug_trace", r->flag_debug_trace, 0},
    };
    for (const Number &n : numbers) EXPECT_EQ(n.actual, n.expected) << n.member;

    struct Pointer {
      const char *member;
      const void *actual;
    };
    // These members were poisoned too, so a null here shows that the module cleared them itself.
    const Pointer nulls[] = {
        {"module_ref_count", r->module_ref_count},
        // Only whether it is null is compared.
        {"module_sources", r->module_sources},  // NOLINT(bugprone-multi-level-implicit-pointer-conversion)
        {"collating_sequence", r->collating_sequence},
        {"crt_status", r->crt_status},
        {"cursor_pos", r->cursor_pos},
        {"xml_code", r->xml_code},
        {"xml_event", r->xml_event},
        {"xml_information", r->xml_information},
        {"xml_namespace", r->xml_namespace},
        {"xml_nnamespace", r->xml_nnamespace},
        {"xml_namespace_prefix", r->xml_namespace_prefix},
        {"xml_nnamespace_prefix", r->xml_nnamespace_prefix},
        {"xml_ntext", r->xml_ntext},
        {"xml_text", r->xml_text},
        {"json_code", r->json_code},
        {"json_status", r->json_status},
    };
    for (const Pointer &p : nulls) EXPECT_EQ(p.actual, nullptr) << p.member;
  });
}

// The record holds the same moment twice, as text and as two numbers. The test checks the shape of
// the text first, then takes it apart and compares each piece with the digits of the numbers.
TEST_F(Frame, FormattedDateAgreesWithTheNumericDateAndTime) {
  in_fresh_process([] {
    quiet_call();
    const cob_module *r = record();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->module_formatted_date, nullptr);
    const std::string text = r->module_formatted_date;
    // "Mon D YYYY hh:mm:ss": four parts, single spaces, the day unpadded.
    std::vector<std::string> parts;
    // Splits at every single space, so two spaces in a row yield an empty part. A day padded with
    // a space, as in "Mar  7 2025 09:05:02", would give five parts and fail the count below. At
    // the last part find returns npos, and substr stops at the end of the text.
    for (std::size_t from = 0;;) {
      std::size_t space = text.find(' ', from);
      parts.push_back(text.substr(from, space - from));
      if (space == std::string::npos) break;
      from = space + 1;
    }
    // This has to stop the test before the parts are indexed, since a shorter list has no
    // parts[3].
    ASSERT_EQ(parts.size(), 4u) << '"' << text << '"';
    auto digits = [](const std::string &s) {
      return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string &day = parts[1], &year = parts[2], &clock = parts[3];
    ASSERT_FALSE(parts[0].empty()) << '"' << text << '"';
    // The digit checks also guard the conversions below, because std::stoul throws on text that
    // does not start with a number.
    ASSERT_TRUE(digits(day) && day.size() <= 2 && day[0] != '0') << '"' << text << '"';
    ASSERT_TRUE(digits(year) && year.size() == 4) << '"' << text << '"';
    ASSERT_TRUE(clock.size() == 8 && clock[2] == ':' && clock[5] == ':' &&
                digits(clock.substr(0, 2)) && digits(clock.substr(3, 2)) &&
                digits(clock.substr(6, 2)))
        << '"' << text << '"';
    const unsigned hh = std::stoul(clock.substr(0, 2)), mm = std::stoul(clock.substr(3, 2)),
                   ss = std::stoul(clock.substr(6, 2));
    EXPECT_TRUE(hh < 24 && mm < 60 && ss < 60) << text;

    // The date is packed as year, month and day, the time as hours, minutes and seconds. 20250307
    // splits into 20250307 / 10000 = 2025, 20250307 / 100 % 100 = 3 and 20250307 % 100 = 7; the
    // clock 09:05:02 packs to 90502.
    const unsigned date = r->module_date, time = r->module_time;
    const unsigned month = date / 100 % 100;
    EXPECT_EQ(std::stoul(year), date / 10000) << text << " vs " << date;
    EXPECT_TRUE(month >= 1 && month <= 12) << date;
    EXPECT_EQ(std::stoul(day), date % 100) << text << " vs " << date;
    EXPECT_EQ(hh * 10000 + mm * 100 + ss, time) << text << " vs " << time;

    // The month as this environment's locale abbreviates it: the build ran
    // in the same environment.
    std::setlocale(LC_TIME, "");
    // The %b conversion reads only tm_mon, which counts from 0, hence the month less one; the
    // other members can stay zero.
    std::tm tm{};
    tm.tm_mon = static_cast<int>(month) - 1;
    char abbreviation[64];
    ASSERT_GT(std::strftime(abbreviation, sizeof abbreviation, "%b", &tm), 0u);
    EXPECT_EQ(parts[0], abbreviation);
  });
}

TEST_F(Frame, FirstCallInitialisesAndTheSecondDoesNot) {
  in_fresh_process([] {
    const unsigned char *area = commonmemory();
    EXPECT_EQ(record(), nullptr);
    quiet_call();
    ASSERT_EQ(spy::ops(), normal_call_ops(true)) << describe(spy::ops());
    const cob_module *r = record();
    ASSERT_NE(r, nullptr);

    const spy::Call enter = spy::of(Op::global_enter)[0];
    EXPECT_EQ(enter.module, nullptr) << "the first enter lets the runtime create the record";
    EXPECT_EQ(enter.module_after, r);
    EXPECT_NE(enter.global_out, nullptr);
    EXPECT_EQ(enter.auto_init, 0);
    EXPECT_EQ(enter.number, 0);
    EXPECT_EQ(enter.name_hash, nullptr);
    EXPECT_EQ(spy::of(Op::set_cancel)[0].module, r);
    const spy::Call addr = spy::of(Op::external_addr)[0];
    EXPECT_EQ(addr.text, "COMMONMEMORY");
    EXPECT_EQ(addr.number, 577);
    EXPECT_EQ(addr.address, area);
    EXPECT_EQ(spy::of(Op::leave)[0].module, r);

    // Clearing the log here makes index 0 below refer to the second call's operations.
    spy::clear();
    quiet_call();
    ASSERT_EQ(spy::ops(), normal_call_ops(false)) << describe(spy::ops());
    const spy::Call again = spy::of(Op::global_enter)[0];
    // Both enters receive the address of the same record pointer. It was null at the first call
    // and now leads to the existing record, so the runtime has none to create.
    EXPECT_EQ(again.module_address, enter.module_address);
    EXPECT_EQ(again.module, r);
    EXPECT_EQ(spy::of(Op::leave)[0].module, r);
    EXPECT_EQ(record(), r);
    EXPECT_EQ(r->module_active, 0u);
  });
}

// Bytes 0 to 3 of the parameter-area receive 00 00 00 00 whatever they
// held; byte 4 and beyond keep the caller's bytes.
TEST_F(Frame, ResultWordGoesIntoBytesZeroToThreeOnly) {
  const unsigned char fills[] = {0xFF, 0x00, 0x5A, 0x80};
  in_fresh_process([&] {
    // All eight calls run in one process, so only the very first one initialises the module and
    // the other seven cover the later-call path. The fill 0x00 cannot show that the result word
    // was written, but it does show stray bytes beyond it.
    for (int round = 0; round < 2; ++round) {
      for (unsigned char fill : fills) {
        unsigned char parameter[16];
        std::memset(parameter, fill, sizeof parameter);
        StdoutCapture out;
        int result = call(parameter);
        out.text();
        EXPECT_EQ(result, 0);
        const unsigned char zero[4] = {};
        EXPECT_EQ(std::memcmp(parameter, zero, 4), 0) << "fill " << int(fill);
        for (unsigned k = 4; k < sizeof parameter; ++k)
          EXPECT_EQ(parameter[k], fill) << "byte " << k << ", fill " << int(fill);
      }
    }
  });
}

TEST_F(Frame, CancelReleasesTheRecordAndTheNextCallStartsAfresh) {
  in_fresh_process([] {
    quiet_call();
    cob_module **pointer = spy::module_pointer();
    const cob_module *first = record();
    // Taken before the log is cleared, so that the address can be compared after the cancel.
    const void *area = spy::of(Op::external_addr)[0].address;

    spy::clear();
    EXPECT_EQ(body(-1), 0);
    ASSERT_EQ(spy::ops(), std::vector<Op>{Op::module_free}) << describe(spy::ops());
    EXPECT_EQ(spy::calls()[0].module_address, pointer);
    EXPECT_EQ(spy::calls()[0].module, first);
    EXPECT_EQ(record(), nullptr);

    spy::clear();
    // The first cancel left the record pointer null, so this one has nothing to release and must
    // not reach the runtime.
    EXPECT_EQ(body(-1), 0) << "a second cancel";
    EXPECT_EQ(spy::ops(), std::vector<Op>{}) << describe(spy::ops());

    // The area outlives the cancel and still holds a correct image; overwriting it proves that the
    // call after the cancel writes the image again.
    std::memset(commonmemory(), 0xFF, ZORIVEL_AREA_SIZE);
    spy::clear();
    quiet_call();
    ASSERT_EQ(spy::ops(), normal_call_ops(true)) << describe(spy::ops());
    const spy::Call enter = spy::of(Op::global_enter)[0];
    EXPECT_EQ(enter.module_address, pointer);
    EXPECT_EQ(enter.module, nullptr) << "a new record";
    EXPECT_EQ(spy::of(Op::set_cancel)[0].module, record());
    EXPECT_EQ(spy::of(Op::external_addr)[0].address, area) << "the same area";
    Image want = expected_area();
    EXPECT_EQ(std::memcmp(commonmemory(), want.data(), want.size()), 0);
  });
}

// Inside an active call the runtime refuses a recursive enter when the
// caller has ON EXCEPTION: the module answers -1 and does nothing else.
TEST_F(Frame, RefusedEnterReturnsMinusOneAndDoesNothingElse) {
  in_fresh_process([] {
    quiet_call();
    // Starts at 0, the result of a normal call, so the -1 expected below can only come from the
    // nested call.
    int nested = 0;
    bool checked = false;
    spy::on_display([&] {
      if (checked) return;
      const unsigned char *area = commonmemory();
      Image before;
      std::memcpy(before.data(), area, before.size());
      unsigned char parameter[8];
      std::memset(parameter, 0xAA, sizeof parameter);
      const unsigned active = record()->module_active;
      // Everything logged from this index on belongs to the nested call, since the outer call is
      // suspended in its display.
      const std::size_t from = spy::calls().size();

      // Makes the nested call look like one with ON EXCEPTION. The enter then reports the refusal
      // through its return value, which the module has to turn into -1.
      cob_get_global_ptr()->cob_stmt_exception = 1;
      nested = call(parameter);

      std::vector<Op> ops;
      for (std::size_t k = from; k < spy::calls().size(); ++k) ops.push_back(spy::calls()[k].op);
      EXPECT_EQ(ops, (std::vector<Op>{Op::get_global_ptr, Op::global_enter})) << describe(ops);
      EXPECT_NE(spy::calls().back().result, 0);
      EXPECT_EQ(std::memcmp(area, before.data(), before.size()), 0) << "the area changed";
      for (unsigned char b : parameter) EXPECT_EQ(b, 0xAA) << "the parameter-area changed";
      // The refused call must not alter the count, because the outer call is still running and its
      // own leave has to bring it back to 0.
      EXPECT_EQ(record()->module_active, active);
      // Set only at the end of the hook, so an early exit from it leaves the flag false and the
      // test fails below.
      checked = true;
    });
    spy::clear();
    StdoutCapture out;
    int outer = call(nullptr);
    std::string text = out.text();
    EXPECT_TRUE(checked);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(text, summary_line) << "one line: the outer call's";
    // The single leave is the outer call's. A leave by the refused call would close a frame that
    // it never entered.
    EXPECT_EQ(spy::count(Op::leave), 1u);
    EXPECT_EQ(record()->module_active, 0u);
  });
}

// A cancel nested in an active call is the runtime's fatal error: the run
// ends with status 1 and the runtime's message, and the record stays.
TEST_F(Frame, CancelOfAnActiveModuleIsFatal) {
  const int codes[] = {-1, -11, -21, INT_MIN};
  for (int code : codes) {
    in_fresh_process([code] {
      quiet_call();
      // The fatal error ends the process that meets it, so the call runs in a child of its own and
      // is judged from the child's exit status and output.
      Ended e = run_child([code] {
        // The hook runs inside the dying child, where the record can still be inspected. Its
        // findings reach the parent only as text on stderr, flushed at once and matched below.
        spy::on_fatal_error([](int error) {
          std::fprintf(stderr, "harness: fatal error %d, %zu frees, record %s, active %u\n",
                       error, spy::count(Op::module_free), record() ? "kept" : "gone",
                       record() ? record()->module_active : 0u);
          std::fflush(stderr);
        });
        // The cancel is issued from the display, when the outer call has entered but not yet left,
        // so the module is active.
        spy::on_display([code] { body(code); });
        unsigned char parameter[4];
        call(parameter);
        // Reached only if the cancel and the outer call both return; the parent checks that this
        // text is absent.
        std::fprintf(stderr, "harness: the cancel returned\n");
      });
      EXPECT_TRUE(e.exited) << "code " << code << ": signal " << e.status;
      EXPECT_EQ(e.status, 1) << "code " << code;
      EXPECT_NE(e.err.find("libcob: error: attempt to CANCEL active program"), std::string::npos)
          << "code " << code << ": " << e.err;
      EXPECT_NE(e.err.find("harness: fatal error 1, 0 frees, record kept, active 1"),
                std::string::npos)
          << "code " << code << ": " << e.err;
      EXPECT_EQ(e.err.find("the cancel returned"), std::string::npos) << e.err;
      EXPECT_EQ(e.out, "") << "no line: the call never reached its display";
    });
  }
}

// Whether the entry point hands the caller's parameter-area on: a native
// caller (no current program) is taken to pass one; a program's call passes
// what the runtime's count says, compared as a signed number.
struct Caller {
  // Whether the runtime has a current program when the module is called; without one the count
  // below must make no difference.
  bool current_program;
  int call_params;
  // The expected outcome: true for a native caller whatever the count, and for a program only when
  // the count is above 0.
  bool parameter_written;
};

void PrintTo(const Caller &c, std::ostream *os) {
  *os << (c.current_program ? "a program's call" : "a native call") << ", cob_call_params "
      << c.call_params;
}

class FrameCaller : public ModuleTest, public ::testing::WithParamInterface<Caller> {};

TEST_P(FrameCaller, ParameterCountDecidesWhetherTheParameterIsWritten) {
  const Caller c = GetParam();
  in_fresh_process([c] {
    // Static because the runtime is handed a pointer to it, which must stay valid after this
    // function's locals are gone.
    static cob_module caller{};
    caller.module_name = "CALLER";
    cob_global *g = cob_get_global_ptr();
    unsigned char *area = commonmemory();
    // The first round covers the initialising call and the second an already initialised module;
    // the parameter rule must hold in both.
    for (int round = 0; round < 2; ++round) {
      g->cob_current_module = c.current_program ? &caller : nullptr;
      g->cob_call_params = c.call_params;
      std::memset(area, 0xFF, ZORIVEL_AREA_SIZE);
      unsigned char parameter[4];
      // 0x77 differs from the zero result word, so both outcomes can be told apart: four zero
      // bytes if the area was handed on, four unchanged bytes if not.
      std::memset(parameter, 0x77, sizeof parameter);
      StdoutCapture out;
      int result = call(parameter);
      std::string text = out.text();
      EXPECT_EQ(g->cob_current_module, c.current_program ? &caller : nullptr)
          << "the leave restores the caller";
      g->cob_current_module = nullptr;

      EXPECT_EQ(result, 0);
      EXPECT_EQ(text, summary_line);
      // The count affects the parameter only; the image, the summary line and the result are the
      // same for every caller.
      Image want = expected_area();
      EXPECT_EQ(std::memcmp(area, want.data(), want.size()), 0) << "round " << round;
      const unsigned char written[4] = {0, 0, 0, 0}, untouched[4] = {0x77, 0x77, 0x77, 0x77};
      EXPECT_EQ(std::memcmp(parameter, c.parameter_written ? written : untouched, 4), 0)
          << "round " << round;
    }
  });
}

// The native cases use counts of 0 and -1, which would withhold the parameter if a program were
// calling. INT_MIN would be a large positive number if read as unsigned, so it shows that the
// comparison is signed.
INSTANTIATE_TEST_SUITE_P(Frame, FrameCaller,
                         ::testing::Values(Caller{false, 0, true}, Caller{false, -1, true},
                                           Caller{false, 5, true}, Caller{true, 1, true},
                                           Caller{true, 3, true}, Caller{true, 0, false},
                                           Caller{true, -1, false},
                                           Caller{true, INT_MIN, false}));

// A native caller is taken to pass a parameter, so the null pointer itself reaches the module. It
// must then skip the result word and still write the image and the line, on the first call and on
// a later one.
TEST_F(Frame, NullParameterAreaFromANativeCaller) {
  in_fresh_process([] {
    for (int round = 0; round < 2; ++round) {
      std::memset(commonmemory(), 0xFF, ZORIVEL_AREA_SIZE);
      StdoutCapture out;
      int result = call(nullptr);
      std::string text = out.text();
      EXPECT_EQ(result, 0);
      EXPECT_EQ(text, summary_line);
      Image want = expected_area();
      EXPECT_EQ(std::memcmp(commonmemory(), want.data(), want.size()), 0);
    }
  });
}

// The runtime's run end calls every record's module_cancel with -20: that
// is no cancel, and the module calls nothing.
TEST_F(Frame, RunEndIsNoCancel) {
  in_fresh_process([] {
    quiet_call();
    // Drops the operations of the normal call, so what the log holds afterwards comes from the run
    // end alone. A module_free in it would mean that -20 had been treated as a cancel.
    spy::clear();
    EXPECT_EQ(cob_tidy(), 0);
    EXPECT_EQ(spy::ops(), std::vector<Op>{}) << describe(spy::ops());
  });
}

}  // namespace
}  // namespace harness
