// The effect's feature switches as its set-up left them; they decide which passes a frame runs.
#pragma once

#include <string>

namespace pipeline {

struct PreSettings {
    bool enabled = false;
    float scale = 0.5f;
    double pixelBudget = 1036800.0;
    int fixedWidth = 0;  // both above 0: a fixed pre size
    int fixedHeight = 0;
};

struct StateSettings {
    bool enabled = false;
    float scale = 1.0f;
    int iterations = 1;
};

struct HistorySettings {
    int depth = 0;  // 0: no echo history, else 1..4
    float scale = 0.5f;
    float captureInterval = 0.1f;  // seconds, when the effect has no Delay parameter
};

struct FrameFeatures {
    bool motionField = false;
    bool motionReveal = false;
    bool genericInertia = false;
    int autoDebrisMaterial = 0;  // the preset "Auto" picks, 0..9
    PreSettings pre;
    StateSettings state;
    HistorySettings history;
    // The effect program's lean build (no 3D conversion, no motion reveal), empty when the effect program has
    // neither step anyway.
    std::string leanSource;
    std::string preSource;    // assembled pre program, empty without the pre pass
    std::string stateSource;  // assembled state program, empty without the state pass
};

}  // namespace pipeline
