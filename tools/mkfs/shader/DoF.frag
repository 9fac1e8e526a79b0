// Depth of field: the blurred picture mixed in outside the focused depth
// range, ramping in at the two rates.
uniform sampler2D OrigPic;
uniform sampler2D OrigDepth;
uniform sampler2D BlurPic;
uniform float FocusDepthMin;
uniform float FocusDepthMax;
uniform float BlurRateNear;
uniform float BlurRateFar;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(OrigDepth, uv).r;
    float a = d < FocusDepthMin ? (FocusDepthMin - d) * BlurRateNear : d > FocusDepthMax ? (d - FocusDepthMax) * BlurRateFar : 0.0;
    vec3 c = mix(texture2D(OrigPic, uv).rgb, texture2D(BlurPic, uv).rgb, clamp(a, 0.0, 1.0));
    gl_FragColor = vec4(c, 1.0) * gl_Color;
}
