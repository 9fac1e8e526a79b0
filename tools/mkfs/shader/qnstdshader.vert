// Standard shader, vertex stage. One source for every profile: the library
// writes a header of QNGLD_ defines in front of it (no #version line, so the
// header can come first). Lights follow the library's numbering: parallel
// lights from GL light 0, then point lights, then spot lights.

// Half-float vertex arrays (QNGLD_PROF_HALF_FLOAT) reach the attributes
// already converted by GL: nothing here depends on it.

// ---- inputs ----------------------------------------------------------------
attribute vec4 qnglaWeight;
attribute vec4 qnglaMtxIdx;
attribute vec3 qnglaTangent;
attribute vec3 qnglaBinormal;

uniform int qngluNumParallelLight;
uniform int qngluNumPointLight;
uniform int qngluNumSpotLight;
#if QNGLD_PROF_MAX_POINT_LIGHT > 0
uniform float qngluPointLightFallOffEnd[4];
uniform float qngluPointLightFallOffScale[4];
#endif
#if QNGLD_PROF_MAX_SPOT_LIGHT > 0
uniform float qngluSpotLightFallOffEnd[4];
uniform float qngluSpotLightFallOffScale[4];
uniform float qngluSpotLightAngleScale[4];
#endif
#if QNGLD_OPT_VERTEX_BLEND > 0
uniform mat4 qngluPositionMatrix[16];
uniform mat3 qngluNormalMatrix[16];
#endif
#if QNGLD_PROF_MAX_USER_UNIFORM > 0
uniform vec4 qngluUserUniform[QNGLD_PROF_MAX_USER_UNIFORM];
#endif

// ---- outputs ---------------------------------------------------------------
varying vec3 vEyePos;
varying vec3 vNormal;
varying vec3 vSpecular;
varying float vFog;
#if QNGLD_OPT_LIGHTING && QNGLD_OPT_FRAG_LIGHTING
varying vec3 vVtxColor;   // the vertex colour the fragment lights take as ambient and diffuse
#endif
#if QNGLD_OPT_TANGENT_SPACE
varying vec3 vTangent;
varying vec3 vBinormal;
#endif
#if QNGLD_OPT_TEX_NORMAL >= 0
varying vec4 vTcNormal;
#endif
#if QNGLD_OPT_TEX_BASE >= 0
varying vec4 vTcBase;
#endif
#if QNGLD_OPT_TEX_DECAL >= 0
varying vec4 vTcDecal;
#endif
#if QNGLD_OPT_TEX_DECAL2 >= 0
varying vec4 vTcDecal2;
#endif
#if QNGLD_OPT_TEX_DECAL3 >= 0
varying vec4 vTcDecal3;
#endif
#if QNGLD_OPT_TEX_SPECULAR >= 0
varying vec4 vTcSpecular;
#endif
#if QNGLD_OPT_TEX_SHININESS >= 0
varying vec4 vTcShininess;
#endif
#if QNGLD_OPT_TEX_ENVMASK >= 0
varying vec4 vTcEnvMask;
#endif
#if QNGLD_OPT_TEX_MODULATE >= 0
varying vec4 vTcModulate;
#endif
#if QNGLD_OPT_TEX_ADD >= 0
varying vec4 vTcAdd;
#endif
#if QNGLD_OPT_TEX_OPACITY >= 0
varying vec4 vTcOpacity;
#endif
#if QNGLD_OPT_TEX_USER1 >= 0
varying vec4 vTcUser1;
#endif
#if QNGLD_OPT_TEX_USER2 >= 0
varying vec4 vTcUser2;
#endif
#if QNGLD_OPT_TEX_USER3 >= 0
varying vec4 vTcUser3;
#endif
#if QNGLD_OPT_TEX_USER4 >= 0
varying vec4 vTcUser4;
#endif
#if QNGLD_OPT_TEX_USER5 >= 0
varying vec4 vTcUser5;
#endif
#if QNGLD_OPT_TEX_USER6 >= 0
varying vec4 vTcUser6;
#endif
#if QNGLD_OPT_TEX_USER7 >= 0
varying vec4 vTcUser7;
#endif
#if QNGLD_OPT_TEX_USER8 >= 0
varying vec4 vTcUser8;
#endif
#if QNGLD_OPT_TEX_SHADOW >= 0
varying vec4 vTcShadow;
#endif
#if QNGLD_OPT_TEX_SHADOW2 >= 0
varying vec4 vTcShadow2;
#endif

// ---- helpers ---------------------------------------------------------------
// Texture coordinates of one map: a set 0..3 through the unit's texture
// matrix, -1 sphere-map environment coordinates, -2 the eye normal through
// the unit's texture matrix (the environment control matrix).
vec4 qnMapCoord(int src, int unit, vec3 eyePos, vec3 n)
{
    vec4 tc;
    if (src == -1) {
        vec3 r = reflect(normalize(eyePos), n);
        float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
        tc = vec4(r.x / m + 0.5, r.y / m + 0.5, 0.0, 1.0);
    } else if (src == -2) {
        tc = vec4(n, 1.0);
    } else if (src == 1) {
        tc = gl_MultiTexCoord1;
    } else if (src == 2) {
        tc = gl_MultiTexCoord2;
    } else if (src == 3) {
        tc = gl_MultiTexCoord3;
    } else {
        tc = gl_MultiTexCoord0;
    }
    // Units past the fixed-function coordinate units have no texture matrix.
    if (unit >= 0 && unit < 8) tc = gl_TextureMatrix[unit] * tc;
    return tc;
}

// Distance attenuation of a point or spot light at distance d.
float qnDistAtten(int mode, int i, float d)
{
    if (mode == 1) return 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * d);
    if (mode == 2)
        return 1.0 / (gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * d +
                      gl_LightSource[i].quadraticAttenuation * d * d);
    return 1.0;
}

// One light into diffuse and specular sums. kind: 0 parallel, 1 point, 2 spot;
// k is the light's index within its group.
void qnLight(int i, int kind, int k, vec3 P, vec3 N, vec3 V, inout vec3 amb, inout vec3 dif, inout vec3 spe)
{
    vec3 L;
    float atten = 1.0;
    if (kind == 0) {
        L = normalize(gl_LightSource[i].position.xyz);
    } else {
        vec3 d = gl_LightSource[i].position.xyz - P;
        float dist = length(d);
        L = d / max(dist, 1e-6);
#if QNGLD_PROF_MAX_POINT_LIGHT > 0
        if (kind == 1) {
            atten = clamp((qngluPointLightFallOffEnd[k] - dist) * qngluPointLightFallOffScale[k], 0.0, 1.0);
            atten *= qnDistAtten(QNGLD_PROF_POINTLIGHT_DISTATTEN, i, dist);
        }
#endif
#if QNGLD_PROF_MAX_SPOT_LIGHT > 0
        if (kind == 2) {
            atten = clamp((qngluSpotLightFallOffEnd[k] - dist) * qngluSpotLightFallOffScale[k], 0.0, 1.0);
            atten *= qnDistAtten(QNGLD_PROF_SPOTLIGHT_DISTATTEN, i, dist);
            float c = dot(-L, normalize(gl_LightSource[i].spotDirection));
            atten *= clamp((gl_LightSource[i].spotCosCutoff - c) * qngluSpotLightAngleScale[k], 0.0, 1.0);
        }
#endif
    }
#if QNGLD_PROF_LIGHT_AMBIENT
    amb += gl_LightSource[i].ambient.rgb * atten;
#endif
    float nl = max(dot(N, L), 0.0);
    dif += gl_LightSource[i].diffuse.rgb * (nl * atten);
#if QNGLD_OPT_SPECULAR
    if (nl > 0.0) {
        vec3 H = normalize(L + V);
        spe += gl_LightSource[i].specular.rgb * (pow(max(dot(N, H), 0.0), gl_FrontMaterial.shininess) * atten);
    }
#endif
}

// Lights the vertex side takes: all but the first fragment-lit ones.
vec4 qnVertexLighting(vec3 P, vec3 N, gl_MaterialParameters mat, out vec3 specular)
{
    vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);
    vec3 V = normalize(-P);
    int nPar = qngluNumParallelLight;
    int nPnt = qngluNumPointLight;
    for (int k = QNGLD_OPT_NUM_FRAG_PARALLEL_LIGHT; k < QNGLD_PROF_MAX_PARALLEL_LIGHT; ++k) {
        if (k >= nPar) break;
        qnLight(k, 0, k, P, N, V, amb, dif, spe);
    }
    for (int k = QNGLD_OPT_NUM_FRAG_POINT_LIGHT; k < QNGLD_PROF_MAX_POINT_LIGHT; ++k) {
        if (k >= nPnt) break;
        qnLight(nPar + k, 1, k, P, N, V, amb, dif, spe);
    }
    for (int k = 0; k < QNGLD_PROF_MAX_SPOT_LIGHT; ++k) {
        if (k >= qngluNumSpotLight) break;
        qnLight(nPar + nPnt + k, 2, k, P, N, V, amb, dif, spe);
    }
    // Vertex colours drive ambient and diffuse; the material step leaves the
    // current colour white for a vertex list without colours.
    vec3 ambient = mat.ambient.rgb * gl_Color.rgb, diffuse = mat.diffuse.rgb * gl_Color.rgb;
    vec3 c = mat.emission.rgb + ambient * amb + diffuse * dif;
#if QNGLD_PROF_LIGHT_AMBIENT
    c += ambient * gl_LightModel.ambient.rgb;
#endif
    specular = mat.specular.rgb * spe;
    return vec4(c, mat.diffuse.a);
}

float qnFogFactor(vec3 eyePos)
{
    float z = QNGLD_PROF_DISTANCE_FOG != 0 ? length(eyePos) : -eyePos.z;
    if (QNGLD_PROF_FOG_MODEL == 1) return clamp((gl_Fog.end - z) * gl_Fog.scale, 0.0, 1.0);
    if (QNGLD_PROF_FOG_MODEL == 2) return clamp(exp(-gl_Fog.density * z), 0.0, 1.0);
    if (QNGLD_PROF_FOG_MODEL == 3) return clamp(exp(-(gl_Fog.density * z) * (gl_Fog.density * z)), 0.0, 1.0);
    return 1.0;
}

void main()
{
    vec4 pos = gl_Vertex;
    vec3 nrm = gl_Normal;
#if QNGLD_OPT_TANGENT_SPACE
    vec3 tan = qnglaTangent;
    vec3 bin = qnglaBinormal;
#endif
#if QNGLD_OPT_VERTEX_BLEND > 4
#define QN_BLEND_N 4
#else
#define QN_BLEND_N QNGLD_OPT_VERTEX_BLEND
#endif
#if QNGLD_OPT_VERTEX_BLEND > 0
    // Matrix-palette skinning (up to four indices a vertex): the last weight makes the sum one unless the
    // envelopes are unscaled, when every weight is taken as given.
    vec4 w = qnglaWeight;
#if !QNGLD_PROF_NO_SCALE_ENVELOPE
    float rest = 1.0;
    for (int i = 0; i < QN_BLEND_N - 1; ++i) rest -= w[i];
    w[QN_BLEND_N - 1] = rest;
#endif
    vec4 sp = vec4(0.0);
    vec3 sn = vec3(0.0);
#if QNGLD_OPT_TANGENT_SPACE
    vec3 st = vec3(0.0), sb = vec3(0.0);
#endif
    for (int i = 0; i < QN_BLEND_N; ++i) {
        int m = int(qnglaMtxIdx[i]);
        sp += w[i] * (qngluPositionMatrix[m] * gl_Vertex);
        sn += w[i] * (qngluNormalMatrix[m] * gl_Normal);
#if QNGLD_OPT_TANGENT_SPACE
        st += w[i] * (qngluNormalMatrix[m] * qnglaTangent);
        sb += w[i] * (qngluNormalMatrix[m] * qnglaBinormal);
#endif
    }
    pos = sp;
    nrm = sn;
#if QNGLD_OPT_TANGENT_SPACE
    tan = st;
    bin = sb;
#endif
#endif
    vec4 eye = gl_ModelViewMatrix * pos;
    vec3 N = gl_NormalMatrix * nrm;
#if QNGLD_PROF_RESCALE_NORMAL
    N *= gl_NormalScale;
#endif
#if QNGLD_PROF_NORMALIZE_VTX_NORMAL
    N = normalize(N);
#endif
    vEyePos = eye.xyz;
    vNormal = N;
#if QNGLD_OPT_TANGENT_SPACE
    vTangent = gl_NormalMatrix * tan;
#if QNGLD_PROF_CALC_VTX_BINORMAL
    vBinormal = cross(N, vTangent);
#else
    vBinormal = gl_NormalMatrix * bin;
#endif
#endif
    vec3 En = normalize(N);
#if QNGLD_OPT_LIGHTING
#if QNGLD_OPT_FRAG_LIGHTING
    vVtxColor = gl_Color.rgb;
#endif
    vec3 specular;
    gl_FrontColor = qnVertexLighting(eye.xyz, En, gl_FrontMaterial, specular) * vec4(1.0, 1.0, 1.0, gl_Color.a);
#if QNGLD_OPT_TWOSIDED_LIGHTING
    vec3 backSpec;
    gl_BackColor = qnVertexLighting(eye.xyz, -En, gl_BackMaterial, backSpec) * vec4(1.0, 1.0, 1.0, gl_Color.a);
#else
    gl_BackColor = gl_FrontColor;
#endif
    // Vertex specular joins the colour before texturing; otherwise it is
    // added after the textures.
#if QNGLD_PROF_VTX_SPECULAR
    gl_FrontColor.rgb += specular;
    vSpecular = vec3(0.0);
#else
    vSpecular = specular;
#endif
#else
    gl_FrontColor = gl_Color * gl_FrontMaterial.diffuse;
    gl_BackColor = gl_FrontColor;
    vSpecular = vec3(0.0);
#endif
#if QNGLD_PROF_FRAG_FOG
    vFog = 1.0;
#else
    vFog = qnFogFactor(eye.xyz);
#endif

#if QNGLD_OPT_TEX_NORMAL >= 0
    vTcNormal = qnMapCoord(QNGLD_OPT_TEXCOORD_NORMAL, QNGLD_OPT_TEX_NORMAL, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_BASE >= 0
    vTcBase = qnMapCoord(QNGLD_OPT_TEXCOORD_BASE, QNGLD_OPT_TEX_BASE, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_DECAL >= 0
    vTcDecal = qnMapCoord(QNGLD_OPT_TEXCOORD_DECAL, QNGLD_OPT_TEX_DECAL, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_DECAL2 >= 0
    vTcDecal2 = qnMapCoord(QNGLD_OPT_TEXCOORD_DECAL2, QNGLD_OPT_TEX_DECAL2, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_DECAL3 >= 0
    vTcDecal3 = qnMapCoord(QNGLD_OPT_TEXCOORD_DECAL3, QNGLD_OPT_TEX_DECAL3, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_SPECULAR >= 0
    vTcSpecular = qnMapCoord(QNGLD_OPT_TEXCOORD_SPECULAR, QNGLD_OPT_TEX_SPECULAR, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_SHININESS >= 0
    vTcShininess = qnMapCoord(QNGLD_OPT_TEXCOORD_SHININESS, QNGLD_OPT_TEX_SHININESS, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_ENVMASK >= 0
    vTcEnvMask = qnMapCoord(QNGLD_OPT_TEXCOORD_ENVMASK, QNGLD_OPT_TEX_ENVMASK, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_MODULATE >= 0
    vTcModulate = qnMapCoord(QNGLD_OPT_TEXCOORD_MODULATE, QNGLD_OPT_TEX_MODULATE, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_ADD >= 0
    vTcAdd = qnMapCoord(QNGLD_OPT_TEXCOORD_ADD, QNGLD_OPT_TEX_ADD, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_OPACITY >= 0
    vTcOpacity = qnMapCoord(QNGLD_OPT_TEXCOORD_OPACITY, QNGLD_OPT_TEX_OPACITY, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER1 >= 0
    vTcUser1 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER1, QNGLD_OPT_TEX_USER1, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER2 >= 0
    vTcUser2 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER2, QNGLD_OPT_TEX_USER2, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER3 >= 0
    vTcUser3 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER3, QNGLD_OPT_TEX_USER3, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER4 >= 0
    vTcUser4 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER4, QNGLD_OPT_TEX_USER4, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER5 >= 0
    vTcUser5 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER5, QNGLD_OPT_TEX_USER5, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER6 >= 0
    vTcUser6 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER6, QNGLD_OPT_TEX_USER6, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER7 >= 0
    vTcUser7 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER7, QNGLD_OPT_TEX_USER7, eye.xyz, En);
#endif
#if QNGLD_OPT_TEX_USER8 >= 0
    vTcUser8 = qnMapCoord(QNGLD_OPT_TEXCOORD_USER8, QNGLD_OPT_TEX_USER8, eye.xyz, En);
#endif
    // Shadow maps: the unit's texture matrix (the shadow control's matrix)
    // takes the eye position to the map.
#if QNGLD_OPT_TEX_SHADOW >= 0
    vTcShadow = QNGLD_OPT_TEX_SHADOW < 8 ? gl_TextureMatrix[QNGLD_OPT_TEX_SHADOW < 8 ? QNGLD_OPT_TEX_SHADOW : 0] * eye : eye;
#endif
#if QNGLD_OPT_TEX_SHADOW2 >= 0
    vTcShadow2 = QNGLD_OPT_TEX_SHADOW2 < 8 ? gl_TextureMatrix[QNGLD_OPT_TEX_SHADOW2 < 8 ? QNGLD_OPT_TEX_SHADOW2 : 0] * eye : eye;
#endif
    gl_Position = gl_ProjectionMatrix * eye;
    gl_ClipVertex = eye;
}
