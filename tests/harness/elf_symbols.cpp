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
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, file.data() + offset, sizeof(T));
  return true;
}

}  // namespace

std::optional<std::uint64_t> symtab_value(const std::string &path, const std::string &name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  Elf64_Ehdr header;
  if (!read_at(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
    return std::nullopt;

  for (unsigned s = 0; s < header.e_shnum; ++s) {
    Elf64_Shdr symtab;
    if (!read_at(file, header.e_shoff + std::uint64_t{s} * sizeof(Elf64_Shdr), symtab))
      return std::nullopt;
    if (symtab.sh_type != SHT_SYMTAB || symtab.sh_entsize != sizeof(Elf64_Sym)) continue;
    Elf64_Shdr strtab;
    if (!read_at(file, header.e_shoff + std::uint64_t{symtab.sh_link} * sizeof(Elf64_Shdr),
                 strtab))
      return std::nullopt;
    for (std::uint64_t k = 0; k < symtab.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      if (!read_at(file, symtab.sh_offset + k * sizeof(Elf64_Sym), sym)) return std::nullopt;
      std::uint64_t at = strtab.sh_offset + sym.st_name;
      if (sym.st_name >= strtab.sh_size || at + name.size() >= file.size()) continue;
      if (std::memcmp(file.data() + at, name.c_str(), name.size() + 1) == 0) return sym.st_value;
    }
  }
  return std::nullopt;
}

}  // namespace harness
