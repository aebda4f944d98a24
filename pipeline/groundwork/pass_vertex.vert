#version 410 core
// Internal passes: the quad's position passes through; uv runs 0..1 across the target (no maxUV).
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main()
{
    // Clip planes a host left enabled keep every vertex (a plane the shader does not write clips at random).
    gl_ClipDistance[0] = 1.0; gl_ClipDistance[1] = 1.0; gl_ClipDistance[2] = 1.0; gl_ClipDistance[3] = 1.0;
    gl_ClipDistance[4] = 1.0; gl_ClipDistance[5] = 1.0; gl_ClipDistance[6] = 1.0; gl_ClipDistance[7] = 1.0;
    gl_Position = vPosition;
    uv = vUV;
}
