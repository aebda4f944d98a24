#version 410 core
#include "shared.glsl"
  #  include "sub/inner.glsl"  // comment after the name
#include "shared.glsl"
void main() {}
