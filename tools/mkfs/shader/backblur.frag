// Camera-motion blur: each pixel's view position rebuilt from the depth,
// carried by the previous frame's view (preview, rows 0 to 2 of a 4 x 4
// matrix by columns), and the picture sampled along the screen motion,
// scaled by factor and weighted by depth (steep, scale, bias).
uniform sampler2D ColorMap;
uniform sampler2D DepthMap;
uniform float preview[12];
uniform float factor;
uniform float near;
uniform float far;
uniform float steep;
uniform float scale;
uniform float bias;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(DepthMap, uv).r;
    float z = near * far / max(far - d * (far - near), 1e-6);
    vec3 p = vec3((uv * 2.0 - 1.0) * z, -z);
    vec3 q = vec3(preview[0] * p.x + preview[3] * p.y + preview[6] * p.z + preview[9],
                  preview[1] * p.x + preview[4] * p.y + preview[7] * p.z + preview[10],
                  preview[2] * p.x + preview[5] * p.y + preview[8] * p.z + preview[11]);
    vec2 uvp = q.z < -1e-4 ? (q.xy / -q.z) * 0.5 + 0.5 : uv;
    float w = clamp(steep * z / max(far, 1.0) * scale + bias + 1.0, 0.0, 1.0);
    vec2 v = (uv - uvp) * factor * w;
    vec3 s = vec3(0.0);
    for (int i = 0; i < 8; ++i) s += texture2D(ColorMap, uv - v * (float(i) / 7.0)).rgb;
    gl_FragColor = vec4(s / 8.0, 1.0) * gl_Color;
}
