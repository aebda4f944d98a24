// The plug-in base: parameters, host values, frame clock and the GL lifecycle the dispatch drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/FFGLTypes.h"
#include "kit/Param.h"
#include "kit/FrameClock.h"

namespace kit {

class Plugin {
public:
    Plugin();
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Parameters, indexed in order of addition.
    size_t paramCount() const { return params_.size(); }
    Param* param(uint32_t index) { return index < params_.size() ? &params_[index] : nullptr; }
    const Param* param(uint32_t index) const { return index < params_.size() ? &params_[index] : nullptr; }
    // Exact, case-sensitive whole-name match; -1 when absent. Set-up code only: not for the frame path.
    int findParamIndex(const std::string& name) const;
    const std::vector<Param>& params() const { return params_; }
    // The kit's setter: stores the value unchanged. False for an index out of range.
    bool setParamValue(uint32_t index, float value);

    // Host values.
    void setHostTime(double t) { hostTime_ = t; }
    double hostTime() const { return hostTime_; }
    void setBeatInfo(float bpm, float barPhase) {
        bpm_ = bpm;
        barPhase_ = barPhase;
    }
    float bpm() const { return bpm_; }
    float barPhase() const { return barPhase_; }
    void setViewport(const ViewportStruct& vp) { viewport_ = vp; }
    const ViewportStruct& viewport() const { return viewport_; }
    void setHostInfo(const char* name, const char* version);
    void setSampleRate(uint32_t rate) { sampleRate_ = rate; }
    bool connected() const { return connected_; }
    void setConnected(bool c) { connected_ = c; }
    const kit::FrameClock& clock() const { return clock_; }

    uint32_t minInputFrames() const { return minInputs_; }
    uint32_t maxInputFrames() const { return maxInputs_; }

    // GL lifecycle, driven by the dispatch with the host's context current.
    virtual bool initGL(const ViewportStruct& viewport);
    virtual void deInitGL();
    virtual bool processOpenGL(const ProcessOpenGLStruct& frame);

protected:
    void addParam(const Param& p) { params_.push_back(p); }
    void setInputFrameLimits(uint32_t minFrames, uint32_t maxFrames) {
        minInputs_ = minFrames;
        maxInputs_ = maxFrames;
    }
    void updateClock();

    // Hooks: initialise (after the kit's own GL set-up), render (once per frame), clean-up.
    virtual bool init() { return true; }
    virtual bool render(const ProcessOpenGLStruct& frame);
    virtual void clean() {}

private:
    std::vector<Param> params_;
    double hostTime_ = 0.0;
    float bpm_ = 120.0f;
    float barPhase_ = 0.0f;
    ViewportStruct viewport_{0, 0, 0, 0};
    std::string hostName_;
    std::string hostVersion_;
    uint32_t sampleRate_ = 0;
    bool connected_ = false;
    uint32_t minInputs_ = 0;
    uint32_t maxInputs_ = 0;
    kit::FrameClock clock_;
};

}  // namespace kit
