// Writes the manual page zorivel-inspect(1), as roff, to the file OUTPUT.
// Its synopsis, description, options and exit codes are those that --help
// prints (options.cpp); the sections only a manual page has are here.
//
//   zorivel-inspect-manual OUTPUT VERSION MODULE_DIR RELATIVE_MODULE_DIR
//
// MODULE_DIR: where an installation puts ZORIVEL.so; RELATIVE_MODULE_DIR:
// the same folder relative to the program's, where a moved one looks.
// (help2man would make the page from --help alone, but it runs the program
// it describes, which a cross build cannot, and reads the other usage
// lines and the exit codes as plain text.)
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "build_stamp.h"
#include "tools/inspect/inspect.h"

using namespace zorivel::inspect;

namespace {

// Text as roff: backslashes and hyphens escaped, a line that would begin
// with a control character guarded.
std::string roff(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (const char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
    line_start = c == '\n';
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fputs("usage: zorivel-inspect-manual OUTPUT VERSION MODULE_DIR RELATIVE_MODULE_DIR\n", stderr);
    return 2;
  }
  const std::string folder = roff(argv[3]);
  const unsigned day = ZORIVEL_BUILD_DATE;
  char date[16];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", day / 10000, day / 100 % 100, day % 100);

  std::string page = std::string(".TH ZORIVEL-INSPECT 1 \"") + date + "\" \"zorivel " + roff(argv[2]) +
                     "\" \"User Commands\"\n.SH NAME\nzorivel\\-inspect \\- call ZORIVEL and show the "
                     "COMMONMEMORY area decoded\n.SH SYNOPSIS\n.nf\n";
  // One line per form, the program's name in bold.
  constexpr std::string_view program = "zorivel-inspect";
  const std::string synopsis = help_synopsis();
  for (std::string_view rest = synopsis; !rest.empty();) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    line.remove_prefix(line.find(program) + program.size());
    page += "\\fB" + roff(program) + "\\fR" + roff(line) + "\n";
  }
  page += ".fi\n.SH DESCRIPTION\n" + roff(help_description) + ".SH OPTIONS\n";
  for (const OptionDoc &doc : option_docs()) {
    page += ".TP\n";
    if (doc.short_name != 0) page += std::string("\\fB\\-") + doc.short_name + "\\fR, ";
    page += "\\fB\\-\\-" + roff(doc.long_name) + "\\fR";
    if (doc.value != nullptr) page += " \\fI" + roff(doc.value) + "\\fR";
    page += "\n" + roff(option_text(doc)) + "\n";
    if (doc.lists_module_folder) page += ".RS\n.nf\n\\fI" + folder + "\\fR\n.fi\n.RE\n";
  }
  page += ".SH \"EXIT STATUS\"\n";
  for (const ExitCodeDoc &doc : exit_code_docs())
    page += ".TP\n.B " + std::to_string(doc.code) + "\n" + roff(doc.text) + "\n";
  page += ".SH ENVIRONMENT\n.TP\n.B COB_LIBRARY_PATH\n"
          "Folders, separated by colons, searched for ZORIVEL.so when \\fB\\-\\-module\\-dir\\fR is not "
          "given.\n.TP\n.B LD_LIBRARY_PATH\n"
          "The program uses the system's libcob, or the one in a folder named here; it must be "
          "GnuCOBOL 3.2 or newer of the 3.x line.\n"
          ".SH FILES\n.TP\n.I " + folder + "/ZORIVEL.so\n"
          "The module, where the installation puts it. An installation moved to another folder "
          "looks in \\fI" + roff(argv[4]) + "\\fR from the folder of the program.\n"
          ".SH \"SEE ALSO\"\n.BR cobc (1),\n.BR cobcrun (1)\n";
  std::FILE *out = std::fopen(argv[1], "w");
  const bool written = out != nullptr && std::fputs(page.c_str(), out) >= 0;
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
