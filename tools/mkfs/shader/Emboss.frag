// Emboss: the luminance difference along the diagonal on mid grey.
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 d = vec2(WIDTH, HEIGHT);
    float e = dot(texture2D(OrigPic, uv - d).rgb - texture2D(OrigPic, uv + d).rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(clamp(0.5 + 2.0 * e, 0.0, 1.0)), 1.0) * gl_Color;
}
