// Glare, compose (added over the frame buffer): the blurred glow plus
// streaks along both axes drawn from the sharp bright areas (unit 4),
// fading over 8 steps of 8 texels, scaled by Power.
uniform sampler2D Glare;
uniform sampler2D BaseToneGlarePic;
uniform float Width;
uniform float Height;
uniform float Power;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 g = texture2D(Glare, uv).rgb;
    vec3 s = vec3(0.0);
    float k = 1.0;
    for (int i = 1; i <= 8; ++i) {
        k *= 0.72;
        vec2 dx = vec2(8.0 * float(i) * Width, 0.0), dy = vec2(0.0, 8.0 * float(i) * Height);
        s += k * (texture2D(BaseToneGlarePic, uv + dx).rgb + texture2D(BaseToneGlarePic, uv - dx).rgb +
                  texture2D(BaseToneGlarePic, uv + dy).rgb + texture2D(BaseToneGlarePic, uv - dy).rgb);
    }
    gl_FragColor = vec4(g + s * 0.35 * Power, 1.0) * gl_Color;
}
