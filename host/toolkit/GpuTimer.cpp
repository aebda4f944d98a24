/*
 * Owns one GL query name, made and deleted here; readings come from GL's query-object calls.
 */
#include "host/toolkit/GpuTimer.h"

namespace toolkit {

bool GpuTimer::create() {
    release();
    glGenQueries(1, &query_);
    return query_ != 0;
}

void GpuTimer::release() {
    if (query_) glDeleteQueries(1, &query_);
    query_ = 0;
}

bool GpuTimer::ready() const {
    GLint available = 0;
    glGetQueryObjectiv(query_, GL_QUERY_RESULT_AVAILABLE, &available);
    return available != 0;
}

double GpuTimer::milliseconds() const {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &ns);
    // GL gives nanoseconds, so 2,500,000 reads as 2.5 ms.
    return static_cast<double>(ns) / 1.0e6;
}

}  // namespace toolkit
