// Identity of the binaries: the information record (code 0), the extended record (code 13) and the
// exported entry points, asked before anything else as a host does when it scans its plug-in folder.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/E2E.h"

namespace {

using host::bits;
using host::isFailure;

void expectName(const char (&field)[16], const char* name) {
    const size_t n = std::strlen(name);
    EXPECT_EQ(std::string(field, n), name);
    for (size_t i = n; i < 16; ++i) EXPECT_EQ(field[i], '\0') << "name byte " << i << " is not zero";
}

void expectDadiriRecord(const host::PluginLibrary& lib) {
    const kit::FFMixed r = lib.call(kit::kFnGetInfo);
    ASSERT_FALSE(isFailure(r));
    ASSERT_NE(r.PointerValue, nullptr);
    const auto* info = static_cast<const kit::PluginInfoStruct*>(r.PointerValue);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "VUVA");
    expectName(info->PluginName, "Viz Dadiri");
    EXPECT_EQ(info->PluginType, kit::kPluginTypeEffect);

    const kit::FFMixed x = lib.call(kit::kFnGetExtendedInfo);
    ASSERT_FALSE(isFailure(x));
    ASSERT_NE(x.PointerValue, nullptr);
    // The extended record sits right behind the information record.
    EXPECT_EQ(static_cast<const char*>(x.PointerValue), reinterpret_cast<const char*>(info) + 32);
    const auto* ext = static_cast<const kit::PluginExtendedInfoStruct*>(x.PointerValue);
    EXPECT_EQ(ext->PluginMajorVersion, 1u);
    EXPECT_EQ(ext->PluginMinorVersion, 0u);
    ASSERT_NE(ext->Description, nullptr);
    EXPECT_STREQ(ext->Description, "");
    ASSERT_NE(ext->About, nullptr);
    EXPECT_STREQ(ext->About, "");
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

// Started by Identity.RecordIsTheFirstAnswerOfAFreshProcess: code 0 is the very first call.
TEST(IdentityChild, RecordBeforeAnyOtherCall) {
    ZI_CHILD_ONLY();
    host::PluginLibrary lib;
    ASSERT_TRUE(lib.load(ZI_PLUGIN_PATH)) << lib.error();
    expectDadiriRecord(lib);
}

TEST(Identity, RecordIsTheFirstAnswerOfAFreshProcess) {
    ZI_EXPECT_CHILD_PASSES("IdentityChild.RecordBeforeAnyOtherCall", {});
}

TEST(Identity, RecordStaysTheSameAfterOtherCalls) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    const kit::FFMixed first = lib->call(kit::kFnGetInfo);
    EXPECT_EQ(bits(lib->call(kit::kFnGetNumParameters)), 23u);
    expectDadiriRecord(*lib);
    EXPECT_EQ(lib->call(kit::kFnGetInfo).PointerValue, first.PointerValue) << "the record is one per process";
}

TEST(Identity, ExportsPlugMainAndSetLogCallback) {
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->setLogCallbackEntry(), nullptr);
    // Stored, never called; replacing it and clearing it are both fine.
    lib->setLogCallbackEntry()([](char*) {});
    lib->setLogCallbackEntry()(nullptr);
}

// The test effect (Gain and its own Motion_Sens keep the four motion parameters out, no 3D: 2 + 10), and
// every effect binary the build makes: a well-formed record of its own, an identifier no other effect has,
// and its own parameters before the standard block.
TEST(Identity, OtherEffectsHaveTheirOwnIdentity) {
    host::PluginLibrary* main = e2e::dadiri();
    ASSERT_NE(main, nullptr);
    auto expectRecord = [&](host::PluginLibrary* lib) {
        ASSERT_NE(lib, nullptr);
        const kit::PluginInfoStruct* info = lib->info();
        ASSERT_NE(info, nullptr);
        for (char c : std::string(info->PluginUniqueID, 4)) EXPECT_TRUE(c > ' ' && c <= '~');
        const std::string name(info->PluginName, 16);
        EXPECT_TRUE(name[0] > ' ' && name[0] <= '~') << "an empty or unprintable name";
        EXPECT_EQ(info->APIMajorVersion, 2u);
        EXPECT_EQ(info->APIMinorVersion, 1u);
        EXPECT_EQ(info->PluginType, kit::kPluginTypeEffect);
        if (lib != main) {
            EXPECT_NE(static_cast<const void*>(main->info()), static_cast<const void*>(info));
        }
    };
    host::PluginLibrary* test = e2e::testFx();
    expectRecord(test);
    EXPECT_EQ(std::string(test->info()->PluginUniqueID, 4), "ZTFX");
    expectName(test->info()->PluginName, "Zi Test Fx");
    EXPECT_EQ(test->paramCount().value_or(0), 12u);

    std::vector<std::string> ids;
    for (size_t i = 0; i < std::size(e2e::kEffectBinaries); ++i) {
        SCOPED_TRACE(e2e::kEffectBinaries[i].name);
        host::PluginLibrary* lib = e2e::effectLibrary(i);
        expectRecord(lib);
        if (!lib || !lib->info()) continue;
        const std::string id(lib->info()->PluginUniqueID, 4);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << "two effects with the identifier " << id;
        ids.push_back(id);
        // Its own parameters, then at least the ten standard ones every effect gets.
        EXPECT_GE(lib->paramCount().value_or(0), 10u);
        // The example effect, a one-file effect: the identity of its annotations, five parameters of its own
        // and all fifteen standard ones.
        if (std::string(e2e::kEffectBinaries[i].name) == "ZizPoster") {
            EXPECT_EQ(id, "VPST");
            expectName(lib->info()->PluginName, "Viz Poster");
            EXPECT_EQ(lib->paramCount().value_or(0), 20u);
        }
    }
    EXPECT_EQ(std::string(main->info()->PluginUniqueID, 4), "VUVA");
}

}  // namespace
