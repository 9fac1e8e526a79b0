// Added fog: the fog amount rises piecewise linearly over three distances
// (FogStart, FogChange, FogEnd with StartRate, ChangeRate, EndRate); with
// bYFog the world height of the pixel (rows 1 and 3 of the inverse view,
// y1..y4 and w1..w4) takes the distance's place.
uniform sampler2D OrgPic;
uniform sampler2D DepthMap;
uniform int bYFog;
uniform float FogStart;
uniform float FogChange;
uniform float FogEnd;
uniform float FogColorR;
uniform float FogColorG;
uniform float FogColorB;
uniform float StartRate;
uniform float ChangeRate;
uniform float EndRate;
uniform float CamNear;
uniform float CamFar;
uniform float FovY;
uniform float Aspect;
uniform float y1;
uniform float y2;
uniform float y3;
uniform float y4;
uniform float w1;
uniform float w2;
uniform float w3;
uniform float w4;

float Ramp(float x)
{
    if (x <= FogStart) return StartRate;
    if (x <= FogChange) return mix(StartRate, ChangeRate, (x - FogStart) / max(FogChange - FogStart, 1e-4));
    if (x <= FogEnd) return mix(ChangeRate, EndRate, (x - FogChange) / max(FogEnd - FogChange, 1e-4));
    return EndRate;
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec3 c = texture2D(OrgPic, uv).rgb;
    float d = texture2D(DepthMap, uv).r;
    float z = CamNear * CamFar / max(CamFar - d * (CamFar - CamNear), 1e-6);
    float t = tan(FovY * 0.5);
    vec4 vp = vec4((uv.x * 2.0 - 1.0) * t * Aspect * z, (uv.y * 2.0 - 1.0) * t * z, -z, 1.0);
    float x = z;
    if (bYFog != 0) {
        float w = dot(vec4(w1, w2, w3, w4), vp);
        x = dot(vec4(y1, y2, y3, y4), vp) / (abs(w) > 1e-6 ? w : 1.0);
    }
    float a = clamp(Ramp(x), 0.0, 1.0);
    gl_FragColor = vec4(mix(c, vec3(FogColorR, FogColorG, FogColorB), a), 1.0) * gl_Color;
}
