// Average: every pixel the mean of an 8 x 8 grid over the whole picture;
// SizePower / HalfSize^2 (1 for the set-up's values) scales it.
uniform sampler2D Texture;
uniform int HalfSize;
uniform int SizePower;

void main()
{
    vec3 s = vec3(0.0);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) s += texture2D(Texture, (vec2(float(x), float(y)) + 0.5) / 8.0).rgb;
    float h = float(max(HalfSize, 1));
    gl_FragColor = vec4(s / 64.0 * float(SizePower) / (h * h), 1.0) * gl_Color;
}
