// The effect's feature switches as its set-up left them; they decide which passes a frame runs.
#pragma once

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
};

}  // namespace pipeline
