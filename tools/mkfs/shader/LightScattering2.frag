// Light scattering over the scene's depth: the picture dimmed by the
// extinction of Rayleigh plus Mie scattering along the view distance and lit
// by the in-scattered light of the given colour and direction (Rayleigh and
// Henyey-Greenstein phase terms). DebugFlag above 0.5 shows the extinction.
uniform sampler2D OrigPic;
uniform sampler2D DepthMap;
uniform vec3 RayScattering;
uniform vec3 MieScattering;
uniform vec3 RMScattering;
uniform float Depth;
uniform float _1_4_PAI_POW2_1_MG;
uniform float _1_MG2;
uniform float _2MG;
uniform float LightScale;
uniform float LightColorR;
uniform float LightColorG;
uniform float LightColorB;
uniform float LightVectorX;
uniform float LightVectorY;
uniform float LightVectorZ;
uniform float DebugFlag;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrigPic, uv).rgb;
    float s = texture2D(DepthMap, uv).r * Depth;
    vec3 ext = exp(-RMScattering * s);
    vec3 dir = normalize(vec3(uv * 2.0 - 1.0, -1.0));
    vec3 lv = vec3(LightVectorX, LightVectorY, LightVectorZ);
    // The light vector is the way the light travels: the sun lies against it.
    float cth = length(lv) > 0.0 ? dot(dir, -normalize(lv)) : 0.0;
    float phaseR = 0.0596831 * (1.0 + cth * cth);
    float phaseM = _1_4_PAI_POW2_1_MG / pow(max(_1_MG2 - _2MG * cth, 1e-4), 1.5);
    vec3 rm = max(RMScattering, vec3(1e-6));
    vec3 ins = (RayScattering * phaseR + MieScattering * phaseM) / rm * (1.0 - ext) *
               vec3(LightColorR, LightColorG, LightColorB) * LightScale;
    vec3 o = DebugFlag > 0.5 ? ext : c * ext + ins;
    gl_FragColor = vec4(clamp(o, 0.0, 1.0), 1.0) * gl_Color;
}
