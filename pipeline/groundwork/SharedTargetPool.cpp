/*
 * Keeps a process-wide list of RGBA8 render targets keyed by GL context, width and height, each
 * with a count of the slots holding it. acquireShared() reuses the slot's own entry, then any
 * matching entry, then creates one. releaseShared() drops a reference and, at zero, deletes or
 * abandons the target depending on whether its context is current, then erases the entry. Entries
 * sit behind unique_ptr, so the PoolEntry pointers held by slots stay valid while the vector
 * grows.
 */
#include "pipeline/groundwork/SharedTargetPool.h"

#include <memory>
#include <new>
#include <vector>

#include "platform/Platform.h"

namespace pipeline {

namespace {

// Never freed: entries must not be destroyed behind a GL context at process exit.
std::vector<std::unique_ptr<PoolEntry>>& entries() {
    static auto* list = new std::vector<std::unique_ptr<PoolEntry>>();
    return *list;
}

bool matches(const PoolEntry& e, uintptr_t context, int width, int height) {
    // The exists() check keeps an entry without a framebuffer from being handed to a slot.
    return e.context == context && e.width == width && e.height == height && e.format == GL_RGBA8 &&
           e.target.exists();
}

}  // namespace

bool acquireShared(PoolSlot& slot, int width, int height) {
    const uintptr_t context = platform::currentGLContextKey();
    // A held entry that still matches costs no reference change; a different context or size first
    // gives up the old reference.
    if (slot.entry_ && matches(*slot.entry_, context, width, height)) return true;
    releaseShared(slot);

    for (const std::unique_ptr<PoolEntry>& e : entries()) {
        if (matches(*e, context, width, height)) {
            ++e->references;
            slot.entry_ = e.get();
            return true;
        }
    }

    // With nothrow, an allocation failure returns false instead of throwing; the slot is already
    // empty from releaseShared() above.
    std::unique_ptr<PoolEntry> entry(new (std::nothrow) PoolEntry());
    if (!entry) return false;
    entry->context = context;
    entry->width = width;
    entry->height = height;
    entry->format = GL_RGBA8;
    entry->references = 1;
    if (!entry->target.create(width, height, GL_RGBA8)) {
        entry->target.release();
        return false;
    }
    slot.entry_ = entry.get();
    entries().push_back(std::move(entry));
    return true;
}

void releaseShared(PoolSlot& slot) {
    PoolEntry* entry = slot.entry_;
    if (!entry) return;
    slot.entry_ = nullptr;
    // Example: two slots hold an entry, count 2; the first release leaves 1 and returns, the
    // second reaches 0 and frees it.
    if (--entry->references >= 1) return;

    // Deleting names on another context would delete whatever that context calls by those names.
    if (entry->context == platform::currentGLContextKey())
        entry->target.release();
    else
        entry->target.abandon();
    std::vector<std::unique_ptr<PoolEntry>>& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == entry) {
            list.erase(it);
            break;
        }
    }
}

size_t sharedPoolSize() { return entries().size(); }

}  // namespace pipeline
