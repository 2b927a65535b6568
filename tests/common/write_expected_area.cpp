// zorivel_expected_image [--values FILE] [--cobol-moves FILE] IMAGE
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
//   --cobol-moves  the two paragraphs of the COBOL job of the lifecycle
//                  benchmark that move the plans into its staging table
//                  (TS-) and the records into the area (CM-), one MOVE of a
//                  literal per field (bench/cobol/cobol_job.cob copies it).
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/common/expected_area.h"

namespace {

using harness::CallRecord;
using harness::Plan;

// The names of the layout's lists, written here again: the oracle does not
// take them from the header it checks.
constexpr const char *value_names[harness::tariff_values] = {
    "tariff-value-1", "tariff-value-2", "tariff-value-3", "tariff-value-4",
    "tariff-value-5", "tariff-value-6", "tariff-value-7"};

bool write_values(std::FILE *out) {
  bool ok = true;
  auto text = [&](const char *record, unsigned n, const char *field, const char *value) {
    ok = std::fprintf(out, "%s %u %s %s\n", record, n, field, value) > 0 && ok;
  };
  auto number = [&](const char *record, unsigned n, const char *field, unsigned long value) {
    ok = std::fprintf(out, "%s %u %s %lu\n", record, n, field, value) > 0 && ok;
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
    const char flag[] = {r.flag, '\0'};
    text("cdr-entry", n, "cdr-id", r.id);
    text("cdr-entry", n, "calling-number", r.calling);
    text("cdr-entry", n, "called-number", r.called);
    text("cdr-entry", n, "start-time", r.start);
    number("cdr-entry", n, "cdr-quantity", r.quantity);
    text("cdr-entry", n, "cdr-type", r.type);
    text("cdr-entry", n, "cdr-flag", flag);
  }
  number("area", 0, "trailer-field-1", harness::expected_trailer_field_1);
  number("area", 0, "trailer-field-2", 0);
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
                                   {"cobol-moves", required_argument, nullptr, 'm'},
                                   {nullptr, 0, nullptr, 0}};
  const char *values = nullptr;
  const char *moves = nullptr;
  for (int c; (c = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    if (c == 'v') {
      values = optarg;
    } else if (c == 'm') {
      moves = optarg;
    } else {
      optind = argc + 1;  // a usage error
      break;
    }
  }
  if (optind != argc - 1) {
    std::fprintf(stderr,
                 "usage: zorivel_expected_image [--values FILE] [--cobol-moves FILE] IMAGE\n");
    return 2;
  }
  bool ok = write_file(argv[optind], write_image);
  if (values != nullptr) ok = write_file(values, write_values) && ok;
  if (moves != nullptr) ok = write_file(moves, write_cobol_moves) && ok;
  return ok ? 0 : 1;
}
