// The one place the GL loader is included from.
#pragma once

#include <GL/glew.h>
