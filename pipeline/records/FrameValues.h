// Values computed at the start of each frame and not kept.
#pragma once

#include "kit/GL.h"
#include "pipeline/records/FrameSizes.h"

namespace pipeline {

struct FrameValues {
    GLuint hostInput = 0;          // the host's input texture
    uint32_t allocatedWidth = 0;   // HW
    uint32_t allocatedHeight = 0;  // HH
    float maxU = 1.0f, maxV = 1.0f;  // the picture inside the input texture
    GLuint input = 0;              // for later passes: the host input, or the stabilised input once stabilised
    int fieldHeight = 0;
    float maskMode = 0.0f;
    float lumaKey = 0.0f;
    float edgeSmooth = 0.0f;
    float smoothingFactor = 0.0f;  // (0.9 x Edge_Smooth) ^ (60 x previous frame interval)
    bool revealWanted = false;     // Motion_Mode "Motion" and Motion above 0.001 (motion reveal switch on)
    GLint viewport[4] = {0, 0, 0, 0};  // the host's, queried at the start of the frame
    float renderScale = 1.0f;
    Size render;
    bool largeOutput = false;
    bool scaledTarget = false;  // the effect pass draws into the scaled effect target
    int debrisPreset = -1;      // a debris frame with this material preset; -1: no debris
};

}  // namespace pipeline
