// Loads the GL entry points for the context current on this thread.
#pragma once

namespace host {

// False, with a message on standard error, when GLEW cannot load them.
bool loadGLEntryPoints();

}  // namespace host
