// Water ripples on a height field, in three passes chosen by MODE (defined
// in front of this text):
//   0  wave step: the new height from the current field (Pic0) and the one
//      before it (Pic1), damped by ReduceRate;
//   1  shading: the surface normal from the field (Pic0), clamped by
//      NormalClamp, bends the look-up of the scene (Pic1), a reflection
//      (Pic2) is added and a mask (Pic3) limits where the water shows;
//   2  drop: the field (Pic0) scaled by HeightRate.
// Heights are stored biased: 0.5 is the rest level.
#ifndef MODE
#define MODE (0x00)
#endif
uniform sampler2D Pic0;
uniform sampler2D Pic1;
uniform sampler2D Pic2;
uniform sampler2D Pic3;
uniform float HeightRate;
uniform float ReduceRate;
uniform float NormalClamp;
uniform float CoordOffsetH;   // one texel across
uniform float CoordOffsetV;   // one texel down

float Height(vec2 uv) { return texture2D(Pic0, uv).r - 0.5; }

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 dh = vec2(CoordOffsetH, 0.0);
    vec2 dv = vec2(0.0, CoordOffsetV);
#if MODE == 0x00
    float around = Height(uv - dh) + Height(uv + dh) + Height(uv - dv) + Height(uv + dv);
    float before = texture2D(Pic1, uv).r - 0.5;
    float h = (around * 0.5 - before) * ReduceRate;
    gl_FragColor = vec4(vec3(clamp(h + 0.5, 0.0, 1.0)), 1.0);
#elif MODE == 0x01
    vec2 n = vec2(Height(uv + dh) - Height(uv - dh), Height(uv + dv) - Height(uv - dv)) * HeightRate;
    n = clamp(n, vec2(-NormalClamp), vec2(NormalClamp));
    vec4 scene = texture2D(Pic1, uv + n);
    vec4 reflection = texture2D(Pic2, uv - n);
    float mask = texture2D(Pic3, uv).a;
    gl_FragColor = vec4(scene.rgb + reflection.rgb * length(n), mask) * gl_Color;
#else
    float h = Height(uv) * HeightRate * ReduceRate;
    gl_FragColor = vec4(vec3(clamp(h + 0.5, 0.0, 1.0)), gl_Color.a);
#endif
}
