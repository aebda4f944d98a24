#include "../shared.glsl"
float inner() { return sharedOne(); }
