// Reads the value of a symbol from a 32- or 64-bit ELF file's .symtab, local
// symbols included: ZORIVEL_ is internal to the library, yet listed there.
#ifndef ZORIVEL_HARNESS_ELF_SYMBOLS_H
#define ZORIVEL_HARNESS_ELF_SYMBOLS_H

#include <cstdint>
#include <optional>
#include <string>

namespace harness {

// The st_value of the symbol named `name` in the file's .symtab, or nothing
// when the file is no ELF file, has no .symtab or lacks the symbol.
std::optional<std::uint64_t> symtab_value(const std::string &path, const std::string &name);

}  // namespace harness

#endif
