// Identity of the binaries: the information record (code 0), the extended record (code 13) and the
// exported entry points, asked before anything else as a host does when it scans its plug-in folder.
#include <cstring>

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

TEST(Identity, OtherEffectsHaveTheirOwnIdentity) {
    struct Case {
        host::PluginLibrary* (*library)();
        const char* id;
        const char* name;
        uint32_t parameters;
    };
    // The test effect (Gain and its own Motion_Sens keep the four motion parameters out, no 3D: 2 + 10) and
    // the example effect (five of its own and all fifteen standard ones).
    const Case cases[] = {{e2e::testFx, "ZTFX", "Zi Test Fx", 12}, {e2e::poster, "VPST", "Viz Poster", 20}};
    host::PluginLibrary* main = e2e::dadiri();
    ASSERT_NE(main, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host::PluginLibrary* lib = c.library();
        ASSERT_NE(lib, nullptr);
        const kit::PluginInfoStruct* info = lib->info();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->PluginUniqueID, 4), c.id);
        expectName(info->PluginName, c.name);
        EXPECT_EQ(info->APIMajorVersion, 2u);
        EXPECT_EQ(info->APIMinorVersion, 1u);
        EXPECT_EQ(info->PluginType, kit::kPluginTypeEffect);
        EXPECT_EQ(lib->paramCount().value_or(0), c.parameters);
        // Two binaries of one framework loaded side by side keep separate records.
        EXPECT_NE(static_cast<const void*>(main->info()), static_cast<const void*>(info));
    }
    EXPECT_EQ(std::string(main->info()->PluginUniqueID, 4), "VUVA");
}

}  // namespace
