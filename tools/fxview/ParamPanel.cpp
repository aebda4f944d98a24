/*
 * Keeps one value and one ImGui label per plug-in parameter and turns user edits into (index,
 * value) changes. setParams resets every value to its default. draw, set and reset then walk the
 * parallel vectors by position, matching a caller's index against each parameter's reported index.
 */
#include "tools/fxview/ParamPanel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "kit/FFGLTypes.h"

namespace fxview {

void ParamPanel::setParams(std::vector<toolkit::ParamInfo> params) {
    params_ = std::move(params);
    values_.clear();
    labels_.clear();
    for (const toolkit::ParamInfo& p : params_) {
        values_.push_back(p.defaultValue);
        std::string label = p.name;
        std::replace(label.begin(), label.end(), '_', ' ');
        // ImGui hides the text after ## but uses it for the ID, so parameter 3 named blur_amount
        // shows as "blur amount" with ID "blur amount##p3".
        labels_.push_back(label + "##p" + std::to_string(p.index));
    }
}

void ParamPanel::set(uint32_t index, float value) {
    for (size_t i = 0; i < params_.size(); ++i) {
        // Every parameter carrying that index is set; an unknown index changes nothing.
        if (params_[i].index == index) values_[i] = value;
    }
}

void ParamPanel::reset(std::vector<Change>* changes) {
    for (size_t i = 0; i < params_.size(); ++i) {
        values_[i] = params_[i].defaultValue;
        changes->emplace_back(params_[i].index, values_[i]);
    }
}

void ParamPanel::draw(std::vector<Change>* changes) {
    for (size_t i = 0; i < params_.size(); ++i) {
        const toolkit::ParamInfo& p = params_[i];
        float& v = values_[i];
        bool changed = false;
        switch (p.type) {
            case kit::kParamTypeOption: {
                const int count = static_cast<int>(p.labels.size());
                // The stored value is rounded and clamped to the labels, so 2.6 with three labels
                // gives option 2; with no labels the preview is empty.
                int current = std::clamp(static_cast<int>(std::lround(v)), 0, std::max(0, count - 1));
                const char* preview = count ? p.labels[static_cast<size_t>(current)].c_str() : "";
                if (ImGui::BeginCombo(labels_[i].c_str(), preview)) {
                    for (int e = 0; e < count; ++e) {
                        const bool selected = e == current;
                        if (ImGui::Selectable(p.labels[static_cast<size_t>(e)].c_str(), selected)) {
                            current = e;
                            changed = true;
                        }
                        if (selected) ImGui::SetItemDefaultFocus();
                    }
                    ImGui::EndCombo();
                }
                if (changed) v = static_cast<float>(current);
                break;
            }
            case kit::kParamTypeBoolean:
            case kit::kParamTypeEvent: {
                bool on = v >= 0.5f;
                changed = ImGui::Checkbox(labels_[i].c_str(), &on);
                // The value is rewritten as 0 or 1 every frame, but only a click is reported as a
                // change.
                v = on ? 1.0f : 0.0f;
                break;
            }
            default: {
                // Only standard parameters use their own range, and a reversed range is swapped;
                // the others slide from 0 to 1.
                const float lo = p.type == kit::kParamTypeStandard ? p.minimum : 0.0f;
                const float hi = p.type == kit::kParamTypeStandard ? p.maximum : 1.0f;
                changed = ImGui::SliderFloat(labels_[i].c_str(), &v, std::min(lo, hi), std::max(lo, hi), "%.3f");
                break;
            }
        }
        // A right double-click on the control just drawn puts the default back and reports it.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Right)) {
            v = p.defaultValue;
            changed = true;
        }
        if (changed) changes->emplace_back(p.index, v);
    }
}

}  // namespace fxview
