// The effect framework every effect of the family derives from.
#pragma once

#include <string>

#include "framework/ShaderAssembly.h"
#include "kit/Effect.h"
#include "pipeline/BodyPhysics.h"
#include "pipeline/EffectUniforms.h"
#include "pipeline/FieldGrid.h"
#include "pipeline/FrameParams.h"
#include "pipeline/FrameState.h"
#include "pipeline/FrameValues.h"
#include "pipeline/InertiaFilter.h"
#include "pipeline/MaskField.h"
#include "pipeline/MotionField.h"
#include "pipeline/OutputCopy.h"
#include "pipeline/RevealField.h"
#include "pipeline/SharedTargetPool.h"
#include "pipeline/Stabilisation.h"

namespace framework {

class ZIRora : public kit::Effect {
public:
    ZIRora();
    ~ZIRora() override;

    // Feature switches, as the effect set-up left them.
    int autoDebrisMaterial() const { return autoDebrisMaterial_; }
    bool motionFieldEnabled() const { return motionField_; }
    bool motionRevealEnabled() const { return motionReveal_; }
    bool genericInertiaEnabled() const { return genericInertia_; }
    bool preEnabled() const { return preEnabled_; }
    bool stateEnabled() const { return stateEnabled_; }
    int historyDepth() const { return historyDepth_; }
    const std::string& preSource() const { return preSource_; }
    const std::string& stateSource() const { return stateSource_; }

protected:
    // Memory features, switched on by a derived constructor before the effect set-up.
    void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
    void EnableState(float scale = 1.0f, int iterations = 1);
    void EnableHistory(int depth, float scale = 0.5f, float captureInterval = 0.1f);

    // Called once at the end of the derived constructor, after the effect's own parameters.
    // maskDefaults: 1 luma key, 2 whole frame, anything else person by alpha.
    void setupEffect(const std::string& effectText, bool offer3D, int autoDebrisMaterial, int maskDefaults);

    // Extension points around the effect pass; empty here.
    virtual void afterFields() {}
    virtual void beforeDraw() {}
    virtual void afterDraw() {}

    // The kit's hooks; defined with the frame pipeline.
    bool init() override;
    bool render(const kit::ProcessOpenGLStruct& frame) override;
    void clean() override;

    // Read access to the frame pipeline's state, for tests and tools built on an effect.
    const pipeline::FrameState& frameState() const { return frameState_; }
    const pipeline::FieldGrid& fieldGrid() const { return fieldGrid_; }
    const pipeline::Stabilisation& stabilisation() const { return stabilisation_; }
    const pipeline::RevealField& revealField() const { return revealField_; }
    const pipeline::PoolSlot& scaledEffectSlot() const { return scaledSlot_; }

private:
    // Steps of the frame (pipeline/RenderHook.cpp); render() runs them in order.
    bool takeInput(const kit::ProcessOpenGLStruct& frame, pipeline::FrameValues& f) const;
    void readMaskSettings(pipeline::FrameValues& f) const;
    void sizeFrame(pipeline::FrameValues& f) const;
    void runStabSegment(pipeline::FrameValues& f);
    void runReveal();
    void runFieldsSegment(const pipeline::FrameValues& f);
    void runPhysics(const pipeline::FrameValues& f);
    void chooseEffectTarget(pipeline::FrameValues& f);
    void runEffectPass(const pipeline::FrameValues& f);
    void runOutputCopy(const pipeline::FrameValues& f);
    static void restoreHostViewport(const pipeline::FrameValues& f);

    int autoDebrisMaterial_ = 0;
    bool motionField_ = false;
    bool motionReveal_ = false;
    bool genericInertia_ = false;
    bool preEnabled_ = false;
    float preScale_ = 0.5f;
    double prePixelBudget_ = 1036800.0;
    int preFixedWidth_ = 0;
    int preFixedHeight_ = 0;
    bool stateEnabled_ = false;
    float stateScale_ = 1.0f;
    int stateIterations_ = 1;
    int historyDepth_ = 0;
    float historyScale_ = 0.5f;
    float defaultCaptureInterval_ = 0.1f;
    std::string preSource_;
    std::string stateSource_;

    // Frame pipeline: GL objects are made in the hooks, never by construction or destruction.
    pipeline::FrameParams frameParams_;
    pipeline::EffectUniforms effectUniforms_;
    pipeline::FrameState frameState_;
    pipeline::FieldGrid fieldGrid_;
    pipeline::MaskField maskField_;
    pipeline::Stabilisation stabilisation_;
    pipeline::RevealField revealField_;
    pipeline::MotionField motionPass_;
    pipeline::BodyPhysics physics_;
    pipeline::InertiaFilter inertiaFilter_;
    pipeline::OutputCopy outputCopy_;
    pipeline::PoolSlot scaledSlot_;
    pipeline::PoolSlot debrisSlot_;
};

}  // namespace framework
