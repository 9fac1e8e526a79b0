// Colour correction: brightness added, contrast about mid grey (scaled by
// 1 + contrast), saturation towards the luminance, then the colour filter.
// The neutral values (0, 0, 1, 1, 1, 1) leave the picture as it is.
uniform sampler2D OrigPic;
uniform float bright;
uniform float contrast;
uniform float saturation;
uniform float r;
uniform float g;
uniform float b;

void main()
{
    vec3 c = texture2D(OrigPic, gl_TexCoord[0].st).rgb;
    c = c + bright;
    c = (c - 0.5) * (1.0 + contrast) + 0.5;
    c = mix(vec3(dot(c, vec3(0.299, 0.587, 0.114))), c, saturation);
    c = c * vec3(r, g, b);
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0) * gl_Color;
}
