// Bump: the picture lit by its embossed relief, strongest near the camera.
uniform sampler2D OrigPic;
uniform sampler2D EmbossMap;
uniform sampler2D DepthMap;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrigPic, uv).rgb;
    float relief = texture2D(EmbossMap, uv).r - 0.5;
    float near = 1.0 - texture2D(DepthMap, uv).r;
    gl_FragColor = vec4(clamp(c * (1.0 + 2.0 * relief * (0.25 + 0.75 * near)), 0.0, 1.0), 1.0) * gl_Color;
}
