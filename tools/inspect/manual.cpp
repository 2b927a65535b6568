// Writes the manual page zorivel-inspect(1), as roff, to standard output.
// Its synopsis, description, options and exit codes are those that --help
// prints (options.cpp); the sections only a manual page has are here.
//
//   zorivel-inspect-manual VERSION INSTALLED_MODULE_DIR [BUILT_MODULE_DIR]
//
// INSTALLED_MODULE_DIR: the module's folder relative to the program's own;
// BUILT_MODULE_DIR: the build folder that the program also searches (none
// in a package).
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "build_stamp.h"
#include "tools/inspect/options.h"

using namespace zorivel::inspect;

namespace {

// Text as roff: backslashes and hyphens escaped, a line that would begin
// with a control character guarded; a blank line starts a new paragraph.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    line_start = c == '\n';
  }
  return out;
}

// Appends parts to out. (Appending, not "text" + std::string: g++ 12 at -O3
// reports a false -Wrestrict in that operator+.)
void add(std::string &out, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) out += part;
}

// "Usage: zorivel-inspect ARGS\n       zorivel-inspect ARGS\n": one line per
// form, the program's name in bold.
std::string synopsis_lines(std::string_view synopsis) {
  constexpr std::string_view program = "zorivel-inspect";
  std::string out;
  while (!synopsis.empty()) {
    const size_t end = synopsis.find('\n');
    std::string_view line = synopsis.substr(0, end);
    synopsis = end == std::string_view::npos ? std::string_view{} : synopsis.substr(end + 1);
    const size_t at = line.find(program);
    if (at == std::string_view::npos) continue;
    line.remove_prefix(at + program.size());
    add(out, {"\\fB", roff(program), "\\fR", roff(line), "\n.br\n"});
  }
  return out;
}

std::string build_date() {
  char date[16];
  const unsigned day = ZORIVEL_BUILD_DATE;
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", day / 10000, day / 100 % 100, day % 100);
  return date;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: zorivel-inspect-manual VERSION INSTALLED_MODULE_DIR [BUILT_MODULE_DIR]\n", stderr);
    return 2;
  }
  const std::string_view version = argv[1];
  const std::string_view module_dir = argv[2];
  const std::string_view built_dir = argc == 4 ? argv[3] : "";

  std::string page;
  add(page, {".TH ZORIVEL-INSPECT 1 \"", build_date(), "\" \"zorivel ", roff(version),
             "\" \"User Commands\"\n"});
  add(page, {".SH NAME\nzorivel\\-inspect \\- call ZORIVEL and show the COMMONMEMORY area decoded\n"});
  add(page, {".SH SYNOPSIS\n.nf\n", synopsis_lines(help_synopsis()), ".fi\n"});
  add(page, {".SH DESCRIPTION\n", roff(help_description()), ".SH OPTIONS\n"});
  for (const OptionDoc &doc : option_docs()) {
    add(page, {".TP\n"});
    if (doc.short_name != 0) add(page, {"\\fB\\-", std::string_view(&doc.short_name, 1), "\\fR, "});
    add(page, {"\\fB\\-\\-", roff(doc.long_name), "\\fR"});
    if (doc.value != nullptr) add(page, {" \\fI", roff(doc.value), "\\fR"});
    add(page, {"\n", roff(doc.text), "\n"});
    if (std::string_view(doc.long_name) == "module-dir") {
      add(page, {".RS\n.nf\n\\fI<folder of zorivel\\-inspect>/", roff(module_dir), "\\fR\n"});
      if (!built_dir.empty()) add(page, {"\\fI", roff(built_dir), "\\fR\n"});
      add(page, {".fi\n.RE\n.IP\nThe first folder that holds it is used.\n"});
    }
  }
  add(page, {".SH \"EXIT STATUS\"\n"});
  for (const ExitCodeDoc &doc : exit_code_docs())
    add(page, {".TP\n.B ", std::to_string(doc.code), "\n", roff(doc.text), "\n"});
  add(page, {".SH ENVIRONMENT\n"
             ".TP\n.B COB_LIBRARY_PATH\n"
             "Folders, separated by colons, searched for ZORIVEL.so when \\fB\\-\\-module\\-dir\\fR is "
             "not given.\n"
             ".TP\n.B LD_LIBRARY_PATH\n"
             "The program uses the system's libcob, or the one in a folder named here; it must be "
             "GnuCOBOL 3.2 or newer of the 3.x line.\n"});
  add(page, {".SH FILES\n.TP\n.I ", roff(module_dir),
             "\nThe module's folder, relative to the folder of the program, where an installation "
             "puts ZORIVEL.so.\n"});
  add(page, {".SH \"SEE ALSO\"\n.BR cobc (1),\n.BR cobcrun (1)\n"});
  std::fputs(page.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
