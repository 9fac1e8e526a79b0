// Bloom, bright areas: the picture colour-corrected as the post-effect
// chain does, averaged over four samples a texel apart (the target is
// smaller than the scene), and what lies above the threshold kept, rescaled;
// nothing while the power is 0.
uniform sampler2D OrigPic;
uniform float SpecThreshold;
uniform float WIDTH;
uniform float HEIGHT;
uniform float Power;
uniform float bright;
uniform float contrast;
uniform float saturation;
uniform float r;
uniform float g;
uniform float b;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 h = 0.5 * vec2(WIDTH, HEIGHT);
    vec3 c = 0.25 * (texture2D(OrigPic, uv + vec2(h.x, h.y)).rgb + texture2D(OrigPic, uv + vec2(-h.x, h.y)).rgb +
                     texture2D(OrigPic, uv + vec2(h.x, -h.y)).rgb + texture2D(OrigPic, uv - h).rgb);
    c = c + bright;
    c = (c - 0.5) * (1.0 + contrast) + 0.5;
    c = mix(vec3(dot(c, vec3(0.299, 0.587, 0.114))), c, saturation);
    c = c * vec3(r, g, b);
    vec3 o = max(clamp(c, 0.0, 1.0) - SpecThreshold, 0.0) / max(1.0 - SpecThreshold, 1e-3);
    gl_FragColor = vec4(Power > 0.0 ? o : vec3(0.0), 1.0) * gl_Color;
}
