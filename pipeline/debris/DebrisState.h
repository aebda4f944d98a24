// The debris state: two sets of four 96 x 1 RGBA32F textures (S0..S3) and the two 384 x 256 RGBA8 piece
// atlases, with one selector naming the current set. Each debris frame reads the current set and writes
// the other; flip() then makes the written set current.
#pragma once

#include "pipeline/groundwork/RenderTarget.h"

namespace debris {

constexpr int kPieces = 96;
constexpr int kStateTextures = 4;
constexpr int kAtlasWidth = 384;  // 12 x 8 tiles of 32 x 32 texels
constexpr int kAtlasHeight = 256;

class DebrisState {
public:
    // All ten targets exist.
    bool complete() const;
    // Creates all ten and clears them to (0, 0, 0, 0), so every piece starts dead. A set that cannot be
    // made whole is released entirely, never left half made. Restores the viewport in force.
    bool create();
    void release();

    int selector() const { return selector_; }
    void flip() { selector_ ^= 1; }
    void resetSelector() { selector_ = 0; }

    const pipeline::RenderTarget& current(int k) const { return state_[selector_][k]; }
    const pipeline::RenderTarget& next(int k) const { return state_[selector_ ^ 1][k]; }
    const pipeline::RenderTarget& currentAtlas() const { return atlas_[selector_]; }
    const pipeline::RenderTarget& nextAtlas() const { return atlas_[selector_ ^ 1]; }

private:
    pipeline::RenderTarget state_[2][kStateTextures];
    pipeline::RenderTarget atlas_[2];
    int selector_ = 0;
};

}  // namespace debris
