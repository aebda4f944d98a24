/*
 * Times frame segments on the GPU. The process instance is built at load from FX_PASS_TIMES, and
 * attach and detach count instances per GL context. openTimed chains GL_TIME_ELAPSED queries so
 * that only one is open at a time. reportTimed closes the last query, reads each measured segment
 * with a blocking read and prints averages every kReportFrames frames. Query names stay on the
 * context that made them and are deleted when that context's last instance detaches.
 */
#include "pipeline/diagnostics/PassTimer.h"

#include <cstddef>

#include "platform/Platform.h"

namespace diagnostics {

namespace detail {
// Built during static initialisation, before any GL context exists, which is possible because the
// constructor makes no GL call.
PassTimer processPassTimer(platform::envPresent("FX_PASS_TIMES"));
}  // namespace detail

PassTimer::PassTimer(bool enabled, std::FILE* out, ContextKey contextKey)
    : enabled_(enabled), out_(out), contextKey_(contextKey ? contextKey : &platform::currentGLContextKey) {}

uintptr_t PassTimer::currentContext() const { return contextKey_(); }

void PassTimer::attach() {
    if (!enabled_) return;
    const uintptr_t context = currentContext();
    for (Instances& i : instances_)
        if (i.context == context) {
            ++i.count;
            return;
        }
    instances_.push_back(Instances{context, 1});
}

void PassTimer::detach() {
    if (!enabled_) return;
    const uintptr_t context = currentContext();
    for (size_t n = 0; n < instances_.size(); ++n) {
        if (instances_[n].context != context) continue;
        // Other instances remain on this context, so the queries stay.
        if (--instances_[n].count > 0) return;
        instances_.erase(instances_.begin() + static_cast<std::ptrdiff_t>(n));
        break;
    }
    // Queries that were never made, or that belong to another context, are left alone.
    if (!made_ || context != context_) return;
    // The last instance on the queries' context: they go with it, and the next timed frame makes new ones
    // on whatever context it runs.
    if (open_ >= 0) glEndQuery(GL_TIME_ELAPSED);
    glDeleteQueries(kSegmentCount, names_);
    for (int k = 0; k < kSegmentCount; ++k) {
        names_[k] = 0;
        measured_[k] = false;
    }
    made_ = false;
    context_ = 0;
    open_ = -1;
    inFrame_ = false;
    frameTimed_ = false;
}

bool PassTimer::mayTimeThisFrame() const {
    // Once queries exist, a frame on another context is skipped, since their names mean nothing
    // there.
    if (made_ && currentContext() != context_) return false;
    // A host timing our whole call holds the one GL_TIME_ELAPSED slot; beginning ours would fail and
    // leave it an error.
    GLint active = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &active);
    return active == 0;
}

void PassTimer::openTimed(int k) {
    if (k < 0 || k >= kSegmentCount) return;
    if (!inFrame_) {
        inFrame_ = true;
        // The decision is taken once, at the frame's first segment, and holds until the report.
        frameTimed_ = mayTimeThisFrame();
    }
    if (!frameTimed_) return;
    if (!made_) {
        glGenQueries(kSegmentCount, names_);
        made_ = true;
        context_ = currentContext();
    }
    // Ending the previous segment just before beginning the next keeps the segments contiguous
    // with one active query.
    if (open_ >= 0) glEndQuery(GL_TIME_ELAPSED);
    glBeginQuery(GL_TIME_ELAPSED, names_[k]);
    measured_[k] = true;
    open_ = k;
}

void PassTimer::reportTimed() {
    const bool timed = inFrame_ && frameTimed_;
    inFrame_ = false;
    frameTimed_ = false;
    if (!timed) return;
    if (open_ >= 0) {
        glEndQuery(GL_TIME_ELAPSED);
        open_ = -1;
    }
    for (int k = 0; k < kSegmentCount; ++k) {
        if (!measured_[k]) continue;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(names_[k], GL_QUERY_RESULT, &ns);  // waits for the GPU
        sums_[k] += static_cast<double>(ns) / 1e6;
        measured_[k] = false;
    }
    // Sums are divided by kReportFrames, so a segment opened in only some timed frames is averaged
    // over all 30.
    if (++frames_ % kReportFrames != 0) return;
    const double n = kReportFrames;
    std::fprintf(out_, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
                 sums_[0] / n, sums_[1] / n, sums_[2] / n, sums_[3] / n, sums_[4] / n, sums_[5] / n, sums_[6] / n,
                 sums_[7] / n);
    std::fflush(out_);
    for (int k = 0; k < kSegmentCount; ++k) {
        last_[k] = sums_[k] / n;
        sums_[k] = 0.0;
    }
}

}  // namespace diagnostics
