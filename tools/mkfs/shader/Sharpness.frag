// Sharpening: the picture pushed away from its 4-neighbour mean.
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrigPic, uv).rgb;
    vec3 m = 0.25 * (texture2D(OrigPic, uv + vec2(WIDTH, 0.0)).rgb + texture2D(OrigPic, uv - vec2(WIDTH, 0.0)).rgb +
                     texture2D(OrigPic, uv + vec2(0.0, HEIGHT)).rgb + texture2D(OrigPic, uv - vec2(0.0, HEIGHT)).rgb);
    gl_FragColor = vec4(clamp(2.0 * c - m, 0.0, 1.0), 1.0) * gl_Color;
}
