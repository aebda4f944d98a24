// The binaries export exactly the two FFGL entry points (ffgl-abi.md, entry points); everything else of
// the framework stays inside, so two plug-ins built on it never resolve into each other. Reads the ELF
// dynamic symbol table of the built .so files (Linux builds).
#if defined(__ELF__)
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/e2e/E2E.h"

namespace {

// Names of the defined global and weak symbols of an ELF64 shared object's dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_CLASS] != ELFCLASS64) {
        error = "not an ELF64 file";
        return names;
    }
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
        return sh;
    };
    if (eh.e_shoff == 0 || eh.e_shoff + static_cast<size_t>(eh.e_shnum) * eh.e_shentsize > file.size()) {
        error = "no section headers";
        return names;
    }
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strtab = section(sh.sh_link);
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            const int type = ELF64_ST_TYPE(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) {
                continue;
            }
            if (type != STT_FUNC && type != STT_OBJECT && type != STT_TLS && type != STT_GNU_IFUNC) continue;
            names.insert(std::string(file.data() + strtab.sh_offset + sym.st_name));
        }
    }
    return names;
}

class Exports : public ::testing::TestWithParam<const char*> {};

TEST_P(Exports, OnlyTheTwoEntryPoints) {
    std::string error;
    const std::set<std::string> names = definedDynamicSymbols(GetParam(), error);
    ASSERT_EQ(error, "");
    const std::set<std::string> expected = {"SetLogCallback", "plugMain"};
    std::string list;
    for (const std::string& n : names) list += "  " + n + "\n";
    EXPECT_EQ(names, expected) << GetParam() << " exports:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(Binaries, Exports, ::testing::Values(ZI_PLUGIN_PATH, ZI_TESTFX_PATH),
                         [](const auto& p) { return p.index == 0 ? std::string("ZizEdovov") : std::string("ZizTestFx"); });

}  // namespace

#endif  // __ELF__
