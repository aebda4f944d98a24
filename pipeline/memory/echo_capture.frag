#version 410 core
// Echo capture: the picture of this frame into one echo slot, the whole slot covering 0..maxUV of the input.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D inputTexture;
uniform vec2 maxUV;

void main()
{
    fragColor = texture(inputTexture, uv * maxUV);
}
