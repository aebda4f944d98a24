#version 410 core
#include "nowhere.glsl"
