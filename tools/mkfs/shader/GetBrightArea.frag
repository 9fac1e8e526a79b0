// Glare, bright areas: what lies above the threshold, rescaled to 0..1 and
// scaled by the tone rate; Tint (1 - the manager's tint) moves it towards grey.
uniform sampler2D OrigPic;
uniform float SpecThreshold;
uniform float adjustS;
uniform float adjustT;
uniform float ToneRate;
uniform float Tint;

void main()
{
    vec3 c = texture2D(OrigPic, gl_TexCoord[0].st * vec2(adjustS, adjustT)).rgb;
    vec3 b = max(c - SpecThreshold, 0.0) / max(1.0 - SpecThreshold, 1e-3) * ToneRate;
    b = mix(b, vec3(dot(b, vec3(0.299, 0.587, 0.114))), clamp(Tint, 0.0, 1.0));
    gl_FragColor = vec4(b, 1.0) * gl_Color;
}
