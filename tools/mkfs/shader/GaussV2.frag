// Separable Gauss blur, vertical: 8 weights at
// offsets of half a texel and up on both sides (the weights sum to half the gain).
uniform sampler2D Texture0;
uniform float WIDTH;
uniform float HEIGHT;
uniform float WIDTH16;
uniform float HEIGHT16;
uniform float GaussFactor[8];

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        float o = i < 4 ? (float(i) + 0.5) * HEIGHT : (float(i) + 0.5) * HEIGHT16 / 8.0;
        sum += GaussFactor[i] * (texture2D(Texture0, uv + vec2(0.0, o)) + texture2D(Texture0, uv - vec2(0.0, o)));
    }
    gl_FragColor = vec4(sum.rgb, 1.0) * gl_Color;
}
