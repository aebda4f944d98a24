// A layer of our own between loaded plug-in binaries and GL: counts the GL calls of a frame by function
// (state queries, uniforms sent to location -1, redundant unit, texture and program changes) and times each
// draw with its own GPU query, labelled by the pass its program belongs to.
//
// Linux only: fxbench exports the GL 1.1 entry points itself (a plug-in's references bind to the
// executable first). GL 1.2+ functions: a plug-in with its own built-in GLEW (ours) gets the wrappers from
// glXGetProcAddress(ARB), which fxbench exports too; for one that shares libGLEW with the host, install()
// swaps GLEW's shared function pointers and must run after every such plug-in has initialised GLEW (its
// first instantiation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fxbench {

struct GLCallCounts {
    struct Function {
        std::string name;
        uint64_t calls = 0;
    };
    std::vector<Function> functions;  // every wrapped function called in the frame, by name
    uint64_t total = 0;
    uint64_t stateQueries = 0;         // glGet*, glIs*, glCheckFramebufferStatus: each waits for the driver
    // Runs of state queries with no other call between them but the unit selections that choose what a
    // query asks about (a unit's sampler binding is asked on the selected unit): each run is one wait.
    uint64_t queryBursts = 0;
    uint64_t uniformsAtMinusOne = 0;   // uniforms sent to a location the program does not have
    uint64_t redundantActiveTexture = 0;  // selecting the unit already selected
    uint64_t redundantBindTexture = 0;    // binding the texture the selected unit already holds
    uint64_t redundantUseProgram = 0;     // using the program already in use
    uint64_t unitsSelected = 0;           // different texture units selected
    uint64_t draws = 0;
};

// One draw's GPU time and the pass it belongs to ("physics", "effect", "mask", ... or "other").
struct DrawTime {
    const char* pass;
    double ms;
};

namespace gllayer {

// False where the layer cannot work (not Linux, or the entry points are not ours).
bool available();
// Wraps GLEW's pointers (again after a later glewInit); idempotent.
void install();

void startCounting();
GLCallCounts stopCounting();

// Needs the context current; the queries are made on first use and kept.
void startDrawTiming();
std::vector<DrawTime> stopDrawTiming();  // waits for the results
void release();  // the timing queries, with the context current

}  // namespace gllayer

}  // namespace fxbench
