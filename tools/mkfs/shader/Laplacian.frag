// Edge detection: the 4-neighbour Laplacian's magnitude, dark edges on white.
uniform sampler2D OrigPic;
uniform float WIDTH;
uniform float HEIGHT;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrigPic, uv).rgb;
    vec3 n = texture2D(OrigPic, uv + vec2(WIDTH, 0.0)).rgb + texture2D(OrigPic, uv - vec2(WIDTH, 0.0)).rgb +
             texture2D(OrigPic, uv + vec2(0.0, HEIGHT)).rgb + texture2D(OrigPic, uv - vec2(0.0, HEIGHT)).rgb;
    float e = dot(abs(4.0 * c - n), vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(vec3(1.0 - clamp(e, 0.0, 1.0)), 1.0) * gl_Color;
}
