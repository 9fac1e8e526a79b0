// Box blur, point-sampled: 4 x 4 texel centres.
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
    s += 1.000000 * at(uv, -2.0, -2.0);
    s += 1.000000 * at(uv, -2.0, -1.0);
    s += 1.000000 * at(uv, -2.0, 0.0);
    s += 1.000000 * at(uv, -2.0, 1.0);
    s += 1.000000 * at(uv, -1.0, -2.0);
    s += 1.000000 * at(uv, -1.0, -1.0);
    s += 1.000000 * at(uv, -1.0, 0.0);
    s += 1.000000 * at(uv, -1.0, 1.0);
    s += 1.000000 * at(uv, 0.0, -2.0);
    s += 1.000000 * at(uv, 0.0, -1.0);
    s += 1.000000 * at(uv, 0.0, 0.0);
    s += 1.000000 * at(uv, 0.0, 1.0);
    s += 1.000000 * at(uv, 1.0, -2.0);
    s += 1.000000 * at(uv, 1.0, -1.0);
    s += 1.000000 * at(uv, 1.0, 0.0);
    s += 1.000000 * at(uv, 1.0, 1.0);
    gl_FragColor = vec4(s / 16.000000, 1.0) * gl_Color;
}
