#version 410 core
// Internal passes: the quad's position passes through; uv runs 0..1 across the target (no maxUV).
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main()
{
    gl_Position = vPosition;
    uv = vUV;
}
