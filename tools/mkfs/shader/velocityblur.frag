// Motion blur along a per-pixel velocity: the velocity map holds the screen
// motion (0.5 = none) in red and green, scaled by Width and Height (texels
// of full motion); Num samples (1 to 16) are averaged along it.
#ifndef MODE
#define MODE (0x00)
#endif
uniform sampler2D Base;
uniform sampler2D VelocityMap;
uniform int Num;
uniform float Width;
uniform float Height;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 velocity = (texture2D(VelocityMap, uv).rg - 0.5) * vec2(Width, Height);
    int n = Num < 1 ? 1 : (Num > 16 ? 16 : Num);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= n) break;
        float t = n > 1 ? float(i) / float(n - 1) - 0.5 : 0.0;
        sum += texture2D(Base, uv + velocity * t);
    }
    gl_FragColor = sum / float(n) * gl_Color;
}
