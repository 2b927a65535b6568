/*
 * Loads a whole ELF file into memory and scans its symbol tables for one exact name. The public
 * function checks the magic bytes and picks the 32- or 64-bit structures from the class byte; the
 * template then goes from the file header through the section headers to the symbols. Headers and
 * symbols are copied out through one bounds-checked read, and one that does not fit in the file
 * ends the search with an empty optional.
 */
#include "tests/harness/elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace harness {
namespace {

template <typename T>
bool read_at(const std::vector<char> &file, std::uint64_t offset, T &out) {
  // The offset is compared first so that the subtraction cannot wrap. In a 100-byte file a 64-byte
  // structure fits at offset 36 but not at 37, where 63 bytes remain.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

// The structures of one ELF class; the file is the running host's own, so
// its byte order is the host's.
struct Elf32 {
  using Ehdr = Elf32_Ehdr;
  using Shdr = Elf32_Shdr;
  using Sym = Elf32_Sym;
};
struct Elf64 {
  using Ehdr = Elf64_Ehdr;
  using Shdr = Elf64_Shdr;
  using Sym = Elf64_Sym;
};

template <typename Class>
std::optional<std::uint64_t> find_symbol(const std::vector<char> &file, const std::string &name) {
  typename Class::Ehdr header;
  if (!read_at(file, 0, header) || header.e_shentsize != sizeof(typename Class::Shdr))
    return std::nullopt;

  for (unsigned s = 0; s < header.e_shnum; ++s) {
    typename Class::Shdr symtab;
    if (!read_at(file, header.e_shoff + std::uint64_t{s} * sizeof(symtab), symtab))
      return std::nullopt;
    if (symtab.sh_type != SHT_SYMTAB || symtab.sh_entsize != sizeof(typename Class::Sym)) continue;
    typename Class::Shdr strtab;
    // For a symbol table, sh_link is the index of the section that holds its names.
    if (!read_at(file, header.e_shoff + std::uint64_t{symtab.sh_link} * sizeof(strtab), strtab))
      return std::nullopt;
    for (std::uint64_t k = 0; k < symtab.sh_size / sizeof(typename Class::Sym); ++k) {
      typename Class::Sym sym;
      if (!read_at(file, symtab.sh_offset + k * sizeof(sym), sym)) return std::nullopt;
      std::uint64_t at = std::uint64_t{strtab.sh_offset} + sym.st_name;
      // The name and its terminator must both lie inside the file, because the comparison below
      // reads name.size() + 1 bytes.
      if (sym.st_name >= strtab.sh_size || at + name.size() >= file.size()) continue;
      // Comparing the terminator too keeps a longer symbol that merely begins with the name from
      // matching.
      if (std::memcmp(file.data() + at, name.c_str(), name.size() + 1) == 0) return sym.st_value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> symtab_value(const std::string &path, const std::string &name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0)
    return std::nullopt;
  switch (file[EI_CLASS]) {
    case ELFCLASS32: return find_symbol<Elf32>(file, name);
    case ELFCLASS64: return find_symbol<Elf64>(file, name);
    default: return std::nullopt;
  }
}

}  // namespace harness
