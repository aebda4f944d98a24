/*
 * Creates, clears and frees the two ping-pong state sets and their atlases, and reports whether
 * all ten targets exist.
 */
#include "pipeline/debris/DebrisState.h"

#include "kit/Scoped.h"

namespace debris {

bool DebrisState::complete() const {
    for (int set = 0; set < 2; ++set) {
        for (const auto& t : state_[set])
            if (!t.exists()) return false;
        if (!atlas_[set].exists()) return false;
    }
    return true;
}

// Releases first, so a repeated create() starts empty. Any failed target releases all ten.
bool DebrisState::create() {
    release();
    bool made = true;
    for (int set = 0; set < 2 && made; ++set) {
        for (auto& t : state_[set]) made = made && t.create(kPieces, 1, GL_RGBA32F);
        made = made && atlas_[set].create(kAtlasWidth, kAtlasHeight, GL_RGBA8);
    }
    if (!made) {
        release();
        return false;
    }
    // Scoped, so the viewport in force is back after the clears.
    kit::RestoringViewport viewport;
    for (int set = 0; set < 2; ++set) {
        for (const auto& t : state_[set]) pipeline::clearToZero(t);
        pipeline::clearToZero(atlas_[set]);
    }
    return true;
}

void DebrisState::release() {
    for (auto& set : state_)
        for (auto& t : set) t.release();
    for (auto& a : atlas_) a.release();
}

}  // namespace debris
