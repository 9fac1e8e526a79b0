// Posterization: each channel rounded to Divs levels.
uniform sampler2D OrigPic;
uniform float Divs;

void main()
{
    vec3 c = texture2D(OrigPic, gl_TexCoord[0].st).rgb;
    float d = max(Divs, 1.0);
    gl_FragColor = vec4(floor(c * d + 0.5) / d, 1.0) * gl_Color;
}
