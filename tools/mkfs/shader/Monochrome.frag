// Monochrome: the picture towards its luminance by Rate.
uniform sampler2D OrigPic;
uniform float Rate;

void main()
{
    vec3 c = texture2D(OrigPic, gl_TexCoord[0].st).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c, vec3(l), Rate), 1.0) * gl_Color;
}
