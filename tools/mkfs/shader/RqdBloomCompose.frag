// Bloom, compose: the blurred levels of 256, 128 and 64 pixels added; the
// 32 and 16 levels (units 6 and 7) are not drawn and not read.
uniform sampler2D Bloom;
uniform sampler2D Bloom2;
uniform sampler2D Bloom3;
uniform float Width;
uniform float Height;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 h = 0.25 * vec2(Width, Height) / 8.0;
    vec3 c = texture2D(Bloom, uv).rgb + texture2D(Bloom2, uv + h).rgb + texture2D(Bloom3, uv - h).rgb;
    gl_FragColor = vec4(c, 1.0) * gl_Color;
}
