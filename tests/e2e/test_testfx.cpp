// Through the test plug-in ZizTestFx: what the host sends reaches the effect program (input within maxUV,
// parameters, beat, frame count), and an effect with its own Motion_Sens and no 3D gets the shorter
// standard parameter list.
#include "tests/e2e/TestFx.h"

namespace {

using host::bits;

TEST(TestFxParameters, OwnMotionSensAndNo3DShortenTheStandardList) {
    host::PluginLibrary* lib = e2e::testFx();
    ASSERT_NE(lib, nullptr);
    const std::vector<std::string> names = {"Gain",     "Motion_Sens", "Debris",      "Collide",  "Ground",
                                            "Material", "Edge_Smooth", "Inertia",     "Scope",    "Mask_Source",
                                            "Luma_Key", "Render_Scale"};
    ASSERT_EQ(bits(lib->call(kit::kFnGetNumParameters)), names.size());
    for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(lib->paramName(i).value_or("<null>"), names[i]);
    // Mask defaults 0: "Person" and "Alpha (RodArara)".
    EXPECT_FLOAT_EQ(lib->paramDefault(8).value_or(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(lib->paramDefault(9).value_or(-1.0f), 0.0f);
}

using TestFxFrames = e2e::GLTest;

TEST_F(TestFxFrames, InputIsReadWithinMaxUV) {
    host::PluginLibrary* lib = e2e::testFx();
    ASSERT_NE(lib, nullptr);
    // The picture fills 32 x 24 of a 64 x 32 texture; the rest is green, which must never show.
    constexpr uint32_t W = 32, H = 24;
    const host::Picture picture = e2e::testPicture(W, H);
    const uint8_t green[4] = {0, 255, 0, 255};
    host::InputTexture input;
    ASSERT_TRUE(input.create(picture, 64, 32, green));
    EXPECT_EQ(input.record().Width, W);
    EXPECT_EQ(input.record().HardwareWidth, 64u);
    host::HostFramebuffer target;
    ASSERT_TRUE(target.create(W, H));
    host::Instance inst = lib->instantiate({0, 0, W, H});
    ASSERT_TRUE(inst.valid());
    // Full frame (no stabilised copy of the input) and no inertia: the effect reads the host texture as is.
    ASSERT_EQ(inst.setParam("Scope", 0.0f), kit::kFFSuccess);
    ASSERT_EQ(inst.setParam("Inertia", 0.0f), kit::kFFSuccess);

    for (float gain : {1.0f, 0.5f}) {
        ASSERT_EQ(inst.setParam("Gain", gain), kit::kFFSuccess);
        target.bind();
        ASSERT_EQ(inst.processFrame(input.record(), target.fbo()), kit::kFFSuccess);
        const std::vector<uint8_t> out = target.readRGBA8();
        for (uint32_t y = 0; y < H; ++y) {
            for (uint32_t x = 0; x < W / 2; ++x) {
                const uint8_t* got = e2e::pixel(out, W, x, y);
                const uint8_t* want = picture.at(x, y);
                for (int c = 0; c < 4; ++c) {
                    ASSERT_NEAR(got[c], want[c] * gain, 1.01)
                        << "gain " << gain << ", pixel (" << x << ", " << y << "), channel " << c;
                }
            }
        }
    }
}

TEST_F(TestFxFrames, FrameCountAndBeatReachTheEffect) {
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    e2e::ClockReading r = rig.frame();
    EXPECT_NEAR(r.frame, 1.0f, 1e-3f) << "the first frame sees frame = 1";
    EXPECT_NEAR(r.bpm, 120.0f, 1e-3f) << "120 until the host sends a tempo";
    EXPECT_NEAR(r.phase, 0.0f, 1e-6f);
    ASSERT_EQ(rig.instance.setBeat(150.0f, 0.25f), kit::kFFSuccess);
    r = rig.frame();
    EXPECT_NEAR(r.frame, 2.0f, 1e-3f);
    EXPECT_NEAR(r.bpm, 150.0f, 1e-3f);
    EXPECT_NEAR(r.phase, 0.25f, 1e-6f);
    for (int f = 3; f <= 6; ++f) EXPECT_NEAR(rig.frame().frame, static_cast<float>(f), 1e-3f);
}

TEST_F(TestFxFrames, FailedFramesAreNotCounted) {
    e2e::TestFxRig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_NEAR(rig.frame().frame, 1.0f, 1e-3f);
    EXPECT_EQ(bits(rig.instance.callWith(kit::kFnProcessOpenGL, nullptr)), kit::kFFFail);
    EXPECT_NEAR(rig.frame().frame, 2.0f, 1e-3f) << "a frame refused for a null record is no frame";
}

}  // namespace
