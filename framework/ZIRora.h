// The effect framework every effect of the family derives from: feature switches, the effect set-up with
// its standard parameters and shader assembly, and the frame sequence its hooks forward to.
#pragma once

#include <string>
#include <vector>

#include "framework/HookBindings.h"
#include "framework/Phases.h"
#include "kit/Effect.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/records/EffectSources.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/frame/FrameSequence.h"

namespace framework {

struct EffectChoices;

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
    // The programs made from the effect's text (full, lean, pre, state), as the effect set-up assembled them.
    const pipeline::EffectSources& sources() const { return sources_; }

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
    // The set-up of an effect whose text declares its parameters, switches and memory passes in "//@"
    // annotations (docs/effect-authors.md, "Annotations"); called instead of the above, with no parameter
    // added before. The build has read the annotations already: one it could not read fails the build.
    // `fileName` names the text in run-time messages (a program that does not compile).
    void setupAnnotated(const std::string& effectText, const std::string& fileName = std::string());

    // For the hooks (docs/effect-authors.md, "Hooks, programs and GL state"). A uniform of the effect's own
    // text, declared by name in the constructor: the handle finds it in whichever program made from the text
    // runs, looked up in each once after linking.
    int declareUniform(const std::string& name) { return hookBindings_.declare(name); }
    // The program the effect pass runs in this frame, in use during the before-draw and after-draw hooks.
    const kit::ShaderProgram& drawProgram() const { return frame_.effectPass().drawProgram().program(); }
    // The declared uniform's location in drawProgram(), for a call of the hook's own on the program in use;
    // -1 when that program does not use it. Ask it in the hook that uses it.
    GLint uniformLocation(int handle) const { return frame_.effectPass().drawProgram().uniforms().declared(handle); }
    // On every program made from the effect's text that uses the uniform, from any hook: a value set in
    // afterFields() reaches this frame's pre, state and effect passes, one set in beforeDraw() the draw that
    // follows. Nothing for a program that does not use it.
    void setUniform(int handle, float v) const;
    void setUniform(int handle, float a, float b) const;
    void setUniform(int handle, float a, float b, float c, float d) const;
    void setUniformInt(int handle, int v) const;
    // A texture of the effect's on one of the free units 2, 7, 13 and 14, unbound by the framework after the
    // hook that follows the draw (or right after the after-fields hook). False on any other unit.
    bool bindHookTexture(GLuint unit, GLuint texture) { return hookBindings_.bindTexture(unit, texture); }

    // The kit's hooks, forwarded to the frame sequence.
    bool init() override;
    bool render(const kit::ProcessOpenGLStruct& frame) override;
    void clean() override;

private:
    // The extension points around the effect pass: once per frame after the analysis fields, and right
    // before and after the effect pass's draw. An effect overrides the ones it needs. These are private so
    // that an override cannot call them: when one of them runs, the effect has no hook of its own there
    // and the frame has nothing to put back.
    virtual void afterFields() { ownHook_ = false; }
    virtual void beforeDraw() { ownHook_ = false; }
    virtual void afterDraw() { ownHook_ = false; }

    // What the frame sequence sees of the effect.
    const kit::Plugin& plugin() const override { return *this; }
    const pipeline::EffectSources& effectSources() const override { return sources_; }
    const std::vector<std::string>& declaredUniforms() const override { return hookBindings_.declared(); }
    const kit::ScreenQuad& screenQuad() const override { return quad_; }

    bool afterFieldsHook(kit::FrameBindings& bindings) override { return runHook(bindings, &ZIRora::afterFields); }
    bool beforeDrawHook(kit::FrameBindings& bindings) override { return runHook(bindings, &ZIRora::beforeDraw); }
    bool afterDrawHook(kit::FrameBindings& bindings) override { return runHook(bindings, &ZIRora::afterDraw); }
    bool unbindHookTextures(kit::FrameBindings& bindings) override { return hookBindings_.unbindAll(bindings); }
    bool runHook(kit::FrameBindings& bindings, void (ZIRora::*hook)()) {
        const HookBindings::InHook open(hookBindings_, bindings);
        ownHook_ = true;
        (this->*hook)();
        return ownHook_;
    }

    void setup(const std::string& effectText, const EffectChoices& choices);
    void reportFailedProgram() const;
    // Calls set(program, location) on every program made from the text that uses the declared uniform.
    template <typename Set>
    void setDeclared(int handle, Set set) const {
        for (const pipeline::EffectProgram* p : frame_.effectPrograms()) p->setDeclared(handle, set);
    }

    HookBindings hookBindings_;
    Phases phases_;
    std::vector<float> paramValues_;  // the phases' view of the parameters, sized once
    bool ownHook_ = false;
    std::string fileName_;  // the effect's text as its author knows it, for messages
    pipeline::FrameFeatures features_;
    pipeline::EffectSources sources_;
    pipeline::FrameSequence frame_{*this, features_};
};

}  // namespace framework
