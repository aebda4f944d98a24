// The effect framework every effect of the family derives from: feature switches, the effect set-up with
// its standard parameters and shader assembly, and the frame sequence its hooks forward to.
#pragma once

#include <string>

#include "kit/Effect.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/frame/FrameSequence.h"

namespace framework {

class ZIRora : public kit::Effect, private pipeline::EffectPort {
public:
    ZIRora();
    ~ZIRora() override;

    // Feature switches, as the effect set-up left them.
    const pipeline::FrameFeatures& features() const { return features_; }
    int autoDebrisMaterial() const { return features_.autoDebrisMaterial; }
    bool motionFieldEnabled() const { return features_.motionField; }
    bool motionRevealEnabled() const { return features_.motionReveal; }
    bool genericInertiaEnabled() const { return features_.genericInertia; }
    bool preEnabled() const { return features_.pre.enabled; }
    bool stateEnabled() const { return features_.state.enabled; }
    int historyDepth() const { return features_.history.depth; }
    const std::string& preSource() const { return features_.preSource; }
    const std::string& stateSource() const { return features_.stateSource; }

    // The running frame sequence, for tests and tools that look inside an instance.
    const pipeline::FrameSequence& frameSequence() const { return frame_; }

protected:
    // Memory features, switched on by a derived constructor before the effect set-up.
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int depth, float scale = 0.5f, float captureInterval = 0.1f);

    // Called once at the end of the derived constructor, after the effect's own parameters.
    // maskDefaults: 1 luma key, 2 whole frame, anything else person by alpha.
    void setupEffect(const std::string& effectText, bool offer3D, int autoDebrisMaterial, int maskDefaults);

    // Extension points around the effect pass; empty here.
    void afterFields() override {}
    void beforeDraw() override {}
    void afterDraw() override {}

    // The kit's hooks, forwarded to the frame sequence.
    bool init() override { return frame_.init(); }
    bool render(const kit::ProcessOpenGLStruct& frame) override { return frame_.render(frame); }
    void clean() override { frame_.clean(); }
    // The lean build runs while neither the 3D conversion nor the motion reveal would change the picture.
    bool wantsLeanProgram() const override { return frame_.wantsLeanProgram(); }

private:
    // What the frame sequence sees of the effect.
    const kit::Plugin& plugin() const override { return *this; }
    const kit::ShaderProgram& effectProgram() const override { return shader_; }
    const kit::ShaderProgram& leanEffectProgram() const override { return leanShader_; }
    bool leanFrame() const override { return kit::Effect::leanFrame(); }
    const kit::ScreenQuad& screenQuad() const override { return quad_; }
    bool compileEffectVariant(kit::ShaderProgram& program, const std::string& fragmentSource) const override {
        return compileWithPrelude(program, fragmentSource);
    }

    pipeline::FrameFeatures features_;
    pipeline::FrameSequence frame_{*this, features_};
};

}  // namespace framework
