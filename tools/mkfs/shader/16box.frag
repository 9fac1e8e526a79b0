// Box blur: 4 x 4 samples between texels (each a bilinear mean of four).
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

vec3 at(vec2 uv, float dx, float dy)
{
    return texture2D(OrigPic, uv + vec2(dx * WIDTH, dy * HEIGHT)).rgb;
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 s = vec3(0.0);
    s += 1.000000 * at(uv, -1.5, -1.5);
    s += 1.000000 * at(uv, -1.5, -0.5);
    s += 1.000000 * at(uv, -1.5, 0.5);
    s += 1.000000 * at(uv, -1.5, 1.5);
    s += 1.000000 * at(uv, -0.5, -1.5);
    s += 1.000000 * at(uv, -0.5, -0.5);
    s += 1.000000 * at(uv, -0.5, 0.5);
    s += 1.000000 * at(uv, -0.5, 1.5);
    s += 1.000000 * at(uv, 0.5, -1.5);
    s += 1.000000 * at(uv, 0.5, -0.5);
    s += 1.000000 * at(uv, 0.5, 0.5);
    s += 1.000000 * at(uv, 0.5, 1.5);
    s += 1.000000 * at(uv, 1.5, -1.5);
    s += 1.000000 * at(uv, 1.5, -0.5);
    s += 1.000000 * at(uv, 1.5, 0.5);
    s += 1.000000 * at(uv, 1.5, 1.5);
    gl_FragColor = vec4(s / 16.000000, 1.0) * gl_Color;
}
