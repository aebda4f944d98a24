#version 410 core
// The output copy: the scaled effect target onto the host's framebuffer; its linear filter upscales.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D src;

void main()
{
    fragColor = texture(src, uv);
}
