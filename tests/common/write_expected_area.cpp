// zorivel_expected_image [--values FILE] [--cobol-values FILE]
//                        [--cobol-moves FILE] IMAGE
//
// Writes the oracle (tests/common/expected_area.h) to files, for the checks
// that are not linked with it:
//   IMAGE          the expected 577-byte area: the same bytes on every host,
//                  for comparisons across hosts and with a dumped area;
//   --values       one line per field, "<record> <n> <field> <value>":
//                  record tariff-entry or cdr-entry with n from 1, or area
//                  with n 0; a binary or zero field's value in decimal, a
//                  character field's as its exact text, to the line's end
//                  (tests/install/read_area.c reads it);
//   --cobol-values the same values as a copybook for the COBOL checks
//                  (tests/cobol/check_area.cob copies it): the tables as
//                  EXP-TARIFF-TABLE and EXP-CDR-TABLE, entries
//                  EXP-TARIFF-ENTRY and EXP-CDR-ENTRY, and every field as
//                  EXP- and its name (EXP-PLAN-CODE, EXP-TARIFF-COUNT),
//                  numbers as PIC 9(9) whatever the field's width;
//   --cobol-moves  the two paragraphs of the COBOL job of the lifecycle
//                  benchmark that move the plans into its staging table
//                  (TS-) and the records into the area (CM-), one MOVE of a
//                  literal per field (bench/cobol/cobol_job.cob copies it).
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/expected_area.h"

namespace {

using harness::CallRecord;
using harness::Plan;

// The names of the layout's lists, written here again: the oracle does not
// take them from the header it checks.
constexpr const char *value_names[harness::tariff_values] = {
    "tariff-value-1", "tariff-value-2", "tariff-value-3", "tariff-value-4",
    "tariff-value-5", "tariff-value-6", "tariff-value-7"};

// One field's value in the oracle: record tariff-entry or cdr-entry with
// n from 1, or area with n 0; a text, or a number.
struct Value {
  const char *record;
  unsigned n;
  const char *field;
  bool is_text;
  std::string text;
  unsigned long number;
};

// Every field, in the area's order.
std::vector<Value> oracle_values() {
  std::vector<Value> values;
  auto text = [&](const char *record, unsigned n, const char *field, std::string value) {
    values.push_back({record, n, field, true, std::move(value), 0});
  };
  auto number = [&](const char *record, unsigned n, const char *field, unsigned long value) {
    values.push_back({record, n, field, false, "", value});
  };
  for (unsigned n = 1; n <= ZORIVEL_TARIFF_ENTRIES; ++n) {
    const Plan &p = harness::expected_plans[n - 1];
    text("tariff-entry", n, "plan-code", p.code);
    text("tariff-entry", n, "plan-name", p.name);
    for (unsigned k = 0; k < harness::tariff_values; ++k)
      number("tariff-entry", n, value_names[k], p.values[k]);
  }
  number("area", 0, "tariff-count", harness::expected_tariff_count);
  number("area", 0, "cdr-count", harness::expected_cdr_count);
  for (unsigned n = 1; n <= ZORIVEL_CDR_ENTRIES; ++n) {
    const CallRecord &r = harness::expected_records[n - 1];
    text("cdr-entry", n, "cdr-id", r.id);
    text("cdr-entry", n, "calling-number", r.calling);
    text("cdr-entry", n, "called-number", r.called);
    text("cdr-entry", n, "start-time", r.start);
    number("cdr-entry", n, "cdr-quantity", r.quantity);
    text("cdr-entry", n, "cdr-type", r.type);
    text("cdr-entry", n, "cdr-flag", std::string(1, r.flag));
  }
  number("area", 0, "trailer-field-1", harness::expected_trailer_field_1);
  number("area", 0, "trailer-field-2", 0);
  return values;
}

bool write_values(std::FILE *out) {
  bool ok = true;
  for (const Value &v : oracle_values()) {
    const int written =
        v.is_text ? std::fprintf(out, "%s %u %s %s\n", v.record, v.n, v.field, v.text.c_str())
                  : std::fprintf(out, "%s %u %s %lu\n", v.record, v.n, v.field, v.number);
    ok = written > 0 && ok;
  }
  return ok;
}

// A COBOL name from a layout name: "tariff-value-1" -> "TARIFF-VALUE-1".
std::string cobol_name(const char *prefix, const char *name) {
  std::string s = prefix;
  for (const char *c = name; *c != '\0'; ++c)
    s += static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
  return s;
}

// A text without its trailing spaces: the MOVE pads it again.
std::string trimmed(const char *text) {
  std::string s = text;
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The item of one value, its level number in column 12 (05) or 16 (10), so
// that the copybook serves fixed, free and variable format alike: "PIC X(n)"
// for a text, "PIC 9(9)" for a number, with its VALUE or without.
std::string cobol_item(const char *level, const std::string &name, const Value &v,
                       bool with_value) {
  std::string line = std::string(std::strcmp(level, "10") == 0 ? 15 : 11, ' ');
  line += std::string(level) + "  " + name;
  line += v.is_text ? " PIC X(" + std::to_string(v.text.size()) + ")" : " PIC 9(9)";
  if (with_value) {
    line += v.is_text ? " VALUE \"" + v.text + "\"" : " VALUE " + std::to_string(v.number);
  }
  return line + ".\n";
}

bool write_cobol_values(std::FILE *out) {
  const std::vector<Value> values = oracle_values();
  std::string lines =
      "      *> The area after a call of ZORIVEL, from the tests' oracle\n"
      "      *> (tests/common/expected_area.h), written by\n"
      "      *> zorivel_expected_image at build time.\n";
  // A table: its entries' values as FILLERs, redefined as OCCURS entries
  // whose fields bear the names of entry 1's values.
  auto table = [&](const char *record, const char *name, unsigned entries) {
    const std::string table_name = cobol_name("EXP-", name);
    lines += "       01  " + table_name + ".\n";
    for (const Value &v : values)
      if (std::strcmp(v.record, record) == 0) lines += cobol_item("05", "FILLER", v, true);
    lines += "       01  FILLER REDEFINES " + table_name + ".\n";
    lines += "           05  " + cobol_name("EXP-", record) + " OCCURS " +
             std::to_string(entries) + " TIMES.\n";
    for (const Value &v : values)
      if (std::strcmp(v.record, record) == 0 && v.n == 1)
        lines += cobol_item("10", cobol_name("EXP-", v.field), v, false);
  };
  table("tariff-entry", "tariff-table", ZORIVEL_TARIFF_ENTRIES);
  table("cdr-entry", "cdr-table", ZORIVEL_CDR_ENTRIES);
  // The single fields but trailer-field-2, whose bytes are no number: the
  // check compares them with LOW-VALUES.
  lines += "       01  EXP-AREA-ITEMS.\n";
  for (const Value &v : values)
    if (std::strcmp(v.record, "area") == 0 && std::strcmp(v.field, "trailer-field-2") != 0)
      lines += cobol_item("05", cobol_name("EXP-", v.field), v, true);
  return std::fputs(lines.c_str(), out) >= 0;
}

// Fixed format: the statements in area B, the last one of a paragraph
// ending it.
bool write_cobol_moves(std::FILE *out) {
  std::string lines;
  auto move = [&](const std::string &value, const char *prefix, const char *field, unsigned n) {
    lines += "           MOVE " + value + " TO " + cobol_name(prefix, field) + " (" +
             std::to_string(n) + ")\n";
  };
  auto text = [](const std::string &t) { return "\"" + t + "\""; };
  auto end_paragraph = [&] { lines.insert(lines.size() - 1, "."); };

  lines += "       BUILD-TARIFFS.\n";
  for (unsigned n = 1; n <= ZORIVEL_TARIFF_ENTRIES; ++n) {
    const Plan &p = harness::expected_plans[n - 1];
    move(text(p.code), "TS-", "plan-code", n);
    move(text(trimmed(p.name)), "TS-", "plan-name", n);
    for (unsigned k = 0; k < harness::tariff_values; ++k)
      move(std::to_string(p.values[k]), "TS-", value_names[k], n);
  }
  end_paragraph();
  lines += "\n       BUILD-CALL-RECORDS.\n";
  for (unsigned n = 1; n <= ZORIVEL_CDR_ENTRIES; ++n) {
    const CallRecord &r = harness::expected_records[n - 1];
    move(text(r.id), "CM-", "cdr-id", n);
    move(text(r.calling), "CM-", "calling-number", n);
    move(text(r.called), "CM-", "called-number", n);
    move(text(r.start), "CM-", "start-time", n);
    move(std::to_string(r.quantity), "CM-", "cdr-quantity", n);
    move(text(r.type), "CM-", "cdr-type", n);
    move(text(std::string(1, r.flag)), "CM-", "cdr-flag", n);
  }
  end_paragraph();
  return std::fputs(lines.c_str(), out) >= 0;
}

bool write_file(const char *path, bool (*write)(std::FILE *)) {
  std::FILE *out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return false;
  }
  const bool written = write(out);
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    return false;
  }
  return true;
}

bool write_image(std::FILE *out) {
  const harness::Image image = harness::expected_area();
  return std::fwrite(image.data(), 1, image.size(), out) == image.size();
}

}  // namespace

int main(int argc, char **argv) {
  static const option options[] = {{"values", required_argument, nullptr, 'v'},
                                   {"cobol-values", required_argument, nullptr, 'c'},
                                   {"cobol-moves", required_argument, nullptr, 'm'},
                                   {nullptr, 0, nullptr, 0}};
  const char *values = nullptr;
  const char *cobol_values = nullptr;
  const char *moves = nullptr;
  for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (c == 'v') {
      values = optarg;
    } else if (c == 'c') {
      cobol_values = optarg;
    } else if (c == 'm') {
      moves = optarg;
    } else {
      optind = argc + 1;  // a usage error
      break;
    }
  }
  if (optind != argc - 1) {
    std::fprintf(stderr,
                 "usage: zorivel_expected_image [--values FILE] [--cobol-values FILE]"
                 " [--cobol-moves FILE] IMAGE\n");
    return 2;
  }
  bool ok = write_file(argv[optind], write_image);
  if (values != nullptr) ok = write_file(values, write_values) && ok;
  if (cobol_values != nullptr) ok = write_file(cobol_values, write_cobol_values) && ok;
  if (moves != nullptr) ok = write_file(moves, write_cobol_moves) && ok;
  return ok ? 0 : 1;
}
