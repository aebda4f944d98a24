// Process-wide RGBA8 render targets shared by the instances of one GL context, matched by the context
// current at the call, the size and the format, with a count of the slots holding each. Render thread only:
// the host calls the instances of one context one after another, and every user clears and fully draws a
// pool target before reading it within one render call, so no content is relied on across users.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/groundwork/RenderTarget.h"

namespace pipeline {

struct PoolEntry {
    uintptr_t context = 0;
    int width = 0;
    int height = 0;
    GLenum format = GL_RGBA8;
    int references = 0;
    RenderTarget target;
};

// One instance's hold on a pool entry; empty when it holds none. Makes no GL call of its own.
class PoolSlot {
public:
    PoolSlot() = default;
    PoolSlot(const PoolSlot&) = delete;
    PoolSlot& operator=(const PoolSlot&) = delete;

    bool empty() const { return entry_ == nullptr; }
    const PoolEntry* entry() const { return entry_; }
    // Null when empty.
    const RenderTarget* target() const { return entry_ ? &entry_->target : nullptr; }

private:
    friend bool acquireShared(PoolSlot&, int, int);
    friend void releaseShared(PoolSlot&);
    PoolEntry* entry_ = nullptr;
};

// Puts an entry of the current context, this size and GL_RGBA8 in the slot: the one it holds when that
// matches, else the first matching entry of the list (one more reference), else a new one. False, with the
// slot empty, when a new entry's target cannot be created.
bool acquireShared(PoolSlot& slot, int width, int height);
// Empties the slot; the entry's target is released when no slot holds it any more.
void releaseShared(PoolSlot& slot);
// Entries alive in the process.
size_t sharedPoolSize();

}  // namespace pipeline
