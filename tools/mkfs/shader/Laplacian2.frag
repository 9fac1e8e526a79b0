// Edge detection: the 8-neighbour Laplacian laid over the picture.
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrigPic, uv).rgb;
    vec3 n = vec3(0.0);
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) n += texture2D(OrigPic, uv + vec2(float(x) * WIDTH, float(y) * HEIGHT)).rgb;
    float e = clamp(dot(abs(9.0 * c - n), vec3(0.299, 0.587, 0.114)), 0.0, 1.0);
    gl_FragColor = vec4(c * (1.0 - e), 1.0) * gl_Color;
}
