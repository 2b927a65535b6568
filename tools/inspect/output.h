// Standard output, written and closed with every failure caught.
#ifndef ZORIVEL_INSPECT_OUTPUT_H
#define ZORIVEL_INSPECT_OUTPUT_H

#include <string>
#include <string_view>

namespace zorivel::inspect {

// Whether file descriptor 1 is open. When it is not, the next file opened
// would take its place and receive what is meant for standard output.
bool standard_output_open();

// Writes text to standard output, flushes and closes it. Returns false and
// sets error (with the reason) when any of them fails.
bool finish_output(std::string_view text, std::string &error);

}  // namespace zorivel::inspect

#endif
