// Writes the manual page zorivel-inspect(1), as roff, to the file OUTPUT:
// the synopsis, description, options and exit codes that --help prints
// (options.cpp), and the sections only a manual page has. MODULE_DIR and
// BIN_DIR (usage below): where an installation puts ZORIVEL.so and the
// program, relative to its prefix, which the page calls PREFIX (so that it
// holds for cmake --install --prefix and a moved installation too);
// RELATIVE_MODULE_DIR: the first relative to the second.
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
  if (argc != 6) {
    std::fputs("usage: zorivel-inspect-manual OUTPUT VERSION MODULE_DIR BIN_DIR RELATIVE_MODULE_DIR\n", stderr);
    return 2;
  }
  const std::string folder = "PREFIX/" + roff(argv[3]);
  const unsigned day = ZORIVEL_BUILD_DATE;
  char date[16];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", day / 10000, day / 100 % 100, day % 100);

  std::string page = std::string(".TH ZORIVEL-INSPECT 1 \"") + date + "\" \"zorivel " + roff(argv[2]) +
                     "\" \"User Commands\"\n.SH NAME\nzorivel\\-inspect \\- call ZORIVEL and show the "
                     "COMMONMEMORY area decoded\n.SH SYNOPSIS\n.nf\n";
  for (const std::string &form : usage_forms()) page += "\\fBzorivel\\-inspect\\fR " + roff(form) + "\n";
  page += ".fi\n.SH DESCRIPTION\n" + roff(help_description) + "\n.SH OPTIONS\n";
  for (const OptionDoc &doc : option_docs()) {
    page += ".TP\n";
    if (doc.short_name != 0) page += std::string("\\fB\\-") + doc.short_name + "\\fR, ";
    page += "\\fB\\-\\-" + roff(doc.long_name) + "\\fR";
    if (doc.value != nullptr) page += " \\fI" + roff(doc.value) + "\\fR";
    page += "\n" + roff(option_text(doc)) + "\n";
    if (doc.lists_module_folder) page += ".RS\n.nf\n\\fI" + folder + "\\fR\n.fi\n.RE\n";
  }
  page += ".SH \"EXIT STATUS\"\n";
  for (size_t code = 0; code < exit_code_docs().size(); ++code)
    page += ".TP\n.B " + std::to_string(code) + "\n" + roff(exit_code_docs()[code]) + "\n";
  page += ".SH ENVIRONMENT\n.TP\n.B COB_LIBRARY_PATH\n"
          "Folders, separated by colons, searched for ZORIVEL.so when \\fB\\-\\-module\\-dir\\fR is not "
          "given.\n.TP\n.B LD_LIBRARY_PATH\n"
          "The program uses the system's libcob, or the one in a folder named here; it must be "
          "GnuCOBOL " ZORIVEL_COB_MIN " or newer, older than " ZORIVEL_COB_BELOW ".\n"
          ".TP\n.B COB_PRE_LOAD\nRefused when set: the runtime would load its modules before ZORIVEL.\n"
          ".SH FILES\n.TP\n.I " + folder + "/ZORIVEL.so\n"
          "The module, where the installation puts it. PREFIX is the installation's prefix, the "
          "folder that holds \\fI" + roff(argv[4]) + "/zorivel\\-inspect\\fR: the program looks in \\fI" +
          roff(argv[5]) + "\\fR from its own folder, which it reads from \\fI/proc/self/exe\\fR. Where "
          "that cannot be read it has no default folder and asks for \\fB\\-\\-module\\-dir\\fR.\n"
          ".SH \"SEE ALSO\"\n.BR cobc (1),\n.BR cobcrun (1)\n";
  std::FILE *out = std::fopen(argv[1], "w");
  const bool written = out != nullptr && std::fputs(page.c_str(), out) >= 0;
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
