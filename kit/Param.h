// Host parameters: range (FFGL type 10) and option (FFGL type 11) parameters.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/FFGLTypes.h"

namespace kit {

enum class ParamKind { Range, Option };

// One host parameter. A finite value is stored exactly as the host sends it, without clamping (hosts may
// rely on values beyond the range). A value that is not a number never reaches a shader: NaN is stored as
// the default and an infinity as the nearer end of the range.
class Param {
public:
    const std::string& name() const { return name_; }
    ParamKind kind() const { return kind_; }
    uint32_t ffglType() const { return kind_ == ParamKind::Range ? kParamTypeStandard : kParamTypeOption; }
    float defaultValue() const { return default_; }
    float minimum() const { return min_; }
    float maximum() const { return max_; }
    float value() const { return value_; }
    void setValue(float v) {
        if (std::isnan(v)) v = default_;
        else if (std::isinf(v)) v = v > 0.0f ? max_ : min_;
        value_ = v;
    }

    // Option labels and their element values (element n has value n unless the host changes it).
    size_t elementCount() const { return labels_.size(); }
    const std::vector<std::string>& labels() const { return labels_; }
    const std::vector<float>& elementValues() const { return elementValues_; }
    void setElementValue(size_t element, float v) { elementValues_[element] = v; }

    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string n) { displayName_ = std::move(n); }
    const std::string& group() const { return group_; }

    // Pending host events (FFGL parameter event flags), taken by function code 46.
    uint64_t pendingEvents() const { return events_; }
    void raiseEvents(uint64_t flags) { events_ |= flags; }
    uint64_t takeEvents() {
        const uint64_t e = events_;
        events_ = 0;
        return e;
    }

protected:
    Param(std::string name, ParamKind kind, float def, float min, float max)
        : name_(std::move(name)), kind_(kind), default_(def), min_(min), max_(max), value_(def), displayName_(name_) {}

    std::string name_;
    ParamKind kind_;
    float default_;
    float min_;
    float max_;
    float value_;
    std::vector<std::string> labels_;
    std::vector<float> elementValues_;
    std::string displayName_;
    std::string group_;
    uint64_t events_ = 0;
};

struct ParamRange : Param {
    struct Range {
        float min;
        float max;
    };
    ParamRange(std::string name, float def, Range range) : Param(std::move(name), ParamKind::Range, def, range.min, range.max) {}
};

struct ParamOption : Param {
    ParamOption(std::string name, std::vector<std::string> labels, int defaultIndex)
        : Param(std::move(name), ParamKind::Option, static_cast<float>(defaultIndex), 0.0f,
                labels.empty() ? 0.0f : static_cast<float>(labels.size() - 1)) {
        labels_ = std::move(labels);
        for (size_t i = 0; i < labels_.size(); ++i) elementValues_.push_back(static_cast<float>(i));
    }
};

}  // namespace kit
