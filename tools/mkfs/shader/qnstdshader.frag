// Standard shader, fragment stage: textures in the library's unit numbering,
// fragment lights, shadow maps, the dual-paraboloid environment and fog. The
// library writes a header of QNGLD_ defines in front of it.

uniform int qngluNumParallelLight;
uniform int qngluNumPointLight;
#if QNGLD_PROF_MAX_POINT_LIGHT > 0
uniform float qngluPointLightFallOffEnd[4];
uniform float qngluPointLightFallOffScale[4];
#endif
uniform float qngluTexBaseAlpha;
uniform float qngluTexDecalAlpha;
uniform float qngluTexDecal2Alpha;
uniform float qngluTexDecal3Alpha;
uniform float qngluTexShininessLevel;
uniform float qngluTexDualParaboloidLevel;
uniform float qngluTexAddLevel;
uniform vec3 qngluTexShadowColor;
uniform vec3 qngluTexShadow2Color;
uniform float qngluTexUser1Param;
uniform float qngluTexUser2Param;
uniform float qngluTexUser3Param;
uniform float qngluTexUser4Param;
uniform float qngluTexUser5Param;
uniform float qngluTexUser6Param;
uniform float qngluTexUser7Param;
uniform float qngluTexUser8Param;
uniform mat3 qngluDualParaboloidMatrix;
#if QNGLD_PROF_MAX_USER_UNIFORM > 0
uniform vec4 qngluUserUniform[QNGLD_PROF_MAX_USER_UNIFORM];
#endif

varying vec3 vEyePos;
varying vec3 vNormal;
varying vec3 vSpecular;
varying float vFog;
#if QNGLD_OPT_LIGHTING && QNGLD_OPT_FRAG_LIGHTING
varying vec3 vVtxColor;
#endif
#if QNGLD_OPT_TANGENT_SPACE
varying vec3 vTangent;
varying vec3 vBinormal;
#endif

#if QNGLD_OPT_TEX_NORMAL >= 0
uniform sampler2D qngltexNormal;
varying vec4 vTcNormal;
#endif
#if QNGLD_OPT_TEX_BASE >= 0
uniform sampler2D qngltexBase;
varying vec4 vTcBase;
#endif
#if QNGLD_OPT_TEX_DECAL >= 0
uniform sampler2D qngltexDecal;
varying vec4 vTcDecal;
#endif
#if QNGLD_OPT_TEX_DECAL2 >= 0
uniform sampler2D qngltexDecal2;
varying vec4 vTcDecal2;
#endif
#if QNGLD_OPT_TEX_DECAL3 >= 0
uniform sampler2D qngltexDecal3;
varying vec4 vTcDecal3;
#endif
#if QNGLD_OPT_TEX_SPECULAR >= 0
uniform sampler2D qngltexSpecular;
varying vec4 vTcSpecular;
#endif
#if QNGLD_OPT_TEX_SHININESS >= 0
uniform sampler2D qngltexShininess;
varying vec4 vTcShininess;
#endif
#if QNGLD_OPT_TEX_DUALPARABOLOID >= 0
uniform sampler2D qngltexDualParaboloid;
#endif
#if QNGLD_OPT_TEX_ENVMASK >= 0
uniform sampler2D qngltexEnvMask;
varying vec4 vTcEnvMask;
#endif
#if QNGLD_OPT_TEX_MODULATE >= 0
uniform sampler2D qngltexModulate;
varying vec4 vTcModulate;
#endif
#if QNGLD_OPT_TEX_ADD >= 0
uniform sampler2D qngltexAdd;
varying vec4 vTcAdd;
#endif
#if QNGLD_OPT_TEX_OPACITY >= 0
uniform sampler2D qngltexOpacity;
varying vec4 vTcOpacity;
#endif
#if QNGLD_OPT_TEX_USER1 >= 0
uniform sampler2D qngltexUser1;
varying vec4 vTcUser1;
#endif
#if QNGLD_OPT_TEX_USER2 >= 0
uniform sampler2D qngltexUser2;
varying vec4 vTcUser2;
#endif
#if QNGLD_OPT_TEX_USER3 >= 0
uniform sampler2D qngltexUser3;
varying vec4 vTcUser3;
#endif
#if QNGLD_OPT_TEX_USER4 >= 0
uniform sampler2D qngltexUser4;
varying vec4 vTcUser4;
#endif
#if QNGLD_OPT_TEX_USER5 >= 0
uniform sampler2D qngltexUser5;
varying vec4 vTcUser5;
#endif
#if QNGLD_OPT_TEX_USER6 >= 0
uniform sampler2D qngltexUser6;
varying vec4 vTcUser6;
#endif
#if QNGLD_OPT_TEX_USER7 >= 0
uniform sampler2D qngltexUser7;
varying vec4 vTcUser7;
#endif
#if QNGLD_OPT_TEX_USER8 >= 0
uniform sampler2D qngltexUser8;
varying vec4 vTcUser8;
#endif
#if QNGLD_OPT_TEX_SHADOW >= 0
uniform sampler2DShadow qngltexShadow;
varying vec4 vTcShadow;
#endif
#if QNGLD_OPT_TEX_SHADOW2 >= 0
uniform sampler2DShadow qngltexShadow2;
varying vec4 vTcShadow2;
#endif
#if QNGLD_OPT_TEX_SAMPLER2D1 >= 0
uniform sampler2D qngltexUserSampler2D1;
#endif
#if QNGLD_OPT_TEX_SAMPLER2D2 >= 0
uniform sampler2D qngltexUserSampler2D2;
#endif
#if QNGLD_OPT_TEX_SAMPLER3D1 >= 0
uniform sampler3D qngltexUserSampler3D1;
#endif
#if QNGLD_OPT_TEX_SAMPLER3D2 >= 0
uniform sampler3D qngltexUserSampler3D2;
#endif
#if QNGLD_OPT_TEX_SAMPLERCUBE1 >= 0
uniform samplerCube qngltexUserSamplerCube1;
#endif
#if QNGLD_OPT_TEX_SAMPLERCUBE2 >= 0
uniform samplerCube qngltexUserSamplerCube2;
#endif

// Lit by a shadow map: 1 in the light, the shadow colour in the shadow. The
// maps are depth textures in comparison mode: the texture compares the
// fragment's depth in the map (z / w) with the stored one, 1 where it is not
// farther; outside the map nothing is shadowed.
vec3 qnShadow(sampler2DShadow map, vec4 tc, vec3 shadowColor)
{
    vec3 p = tc.xyz / tc.w;
    if (tc.w <= 0.0 || any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return vec3(1.0);
    float lit = shadow2DProj(map, tc).r;
    return mix(shadowColor, vec3(1.0), lit);
}

// A light evaluated per fragment (the first parallel and point lights).
void qnFragLight(int i, int kind, int k, vec3 P, vec3 N, vec3 V, float shininess, inout vec3 dif, inout vec3 spe)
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
        atten = clamp((qngluPointLightFallOffEnd[k] - dist) * qngluPointLightFallOffScale[k], 0.0, 1.0);
        if (QNGLD_PROF_POINTLIGHT_DISTATTEN == 1)
            atten /= gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * dist;
        if (QNGLD_PROF_POINTLIGHT_DISTATTEN == 2)
            atten /= gl_LightSource[i].constantAttenuation + gl_LightSource[i].linearAttenuation * dist +
                     gl_LightSource[i].quadraticAttenuation * dist * dist;
#endif
    }
    float nl = max(dot(N, L), 0.0);
    dif += gl_LightSource[i].diffuse.rgb * (nl * atten);
#if QNGLD_OPT_SPECULAR
    if (nl > 0.0) {
        vec3 H = normalize(L + V);
        spe += gl_LightSource[i].specular.rgb * (pow(max(dot(N, H), 0.0), shininess) * atten);
    }
#endif
}

// Metres of air along a sky direction: 8 km straight up, longer towards the horizon.
float qnSkyPath(vec3 dir)
{
    return 8000.0 / max(dir.y, 0.1);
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
    vec4 color = gl_Color;
    vec3 specular = vSpecular;
    vec3 N = normalize(gl_FrontFacing ? vNormal : -vNormal);
    vec3 V = normalize(-vEyePos);

#if QNGLD_OPT_TEX_NORMAL >= 0 && QNGLD_OPT_TANGENT_SPACE
    vec4 nm = texture2D(qngltexNormal, vTcNormal.xy);
#if QNGLD_OPT_NORMALMAP_AXLY
    vec2 nxy = nm.ag * 2.0 - 1.0;   // x in alpha, y in green
    vec3 tn = vec3(nxy, sqrt(max(1.0 - dot(nxy, nxy), 0.0)));
#else
    vec3 tn = nm.rgb * 2.0 - 1.0;
#endif
    N = normalize(tn.x * normalize(vTangent) + tn.y * normalize(vBinormal) + tn.z * N);
#endif

    float shininess = gl_FrontMaterial.shininess;
#if QNGLD_OPT_TEX_SHININESS >= 0
    shininess *= mix(1.0, texture2D(qngltexShininess, vTcShininess.xy).r, qngluTexShininessLevel);
#endif

#if QNGLD_OPT_LIGHTING && QNGLD_OPT_FRAG_LIGHTING
    vec3 dif = vec3(0.0), spe = vec3(0.0);
    for (int k = 0; k < QNGLD_OPT_NUM_FRAG_PARALLEL_LIGHT; ++k) {
        if (k >= qngluNumParallelLight) break;
        qnFragLight(k, 0, k, vEyePos, N, V, shininess, dif, spe);
    }
    for (int k = 0; k < QNGLD_OPT_NUM_FRAG_POINT_LIGHT; ++k) {
        if (k >= qngluNumPointLight) break;
        qnFragLight(qngluNumParallelLight + k, 1, k, vEyePos, N, V, shininess, dif, spe);
    }
    color.rgb += gl_FrontMaterial.diffuse.rgb * vVtxColor * dif;
    specular += gl_FrontMaterial.specular.rgb * spe;
#endif

#if QNGLD_OPT_TEX_BASE >= 0
    color *= mix(vec4(1.0), texture2D(qngltexBase, vTcBase.xy), qngluTexBaseAlpha);
#endif
#if QNGLD_OPT_TEX_DECAL >= 0
    vec4 d1 = texture2D(qngltexDecal, vTcDecal.xy);
    color.rgb = mix(color.rgb, d1.rgb, d1.a * qngluTexDecalAlpha);
#endif
#if QNGLD_OPT_TEX_DECAL2 >= 0
    vec4 d2 = texture2D(qngltexDecal2, vTcDecal2.xy);
    color.rgb = mix(color.rgb, d2.rgb, d2.a * qngluTexDecal2Alpha);
#endif
#if QNGLD_OPT_TEX_DECAL3 >= 0
    vec4 d3 = texture2D(qngltexDecal3, vTcDecal3.xy);
    color.rgb = mix(color.rgb, d3.rgb, d3.a * qngluTexDecal3Alpha);
#endif
#if QNGLD_OPT_TEX_MODULATE >= 0
    color *= texture2D(qngltexModulate, vTcModulate.xy);
#endif
#if QNGLD_OPT_TEX_SPECULAR >= 0
    specular *= texture2D(qngltexSpecular, vTcSpecular.xy).rgb;
#endif
    color.rgb += specular;

#if QNGLD_OPT_TEX_DUALPARABOLOID >= 0
    // Reflection into the environment's space; front half on the left of the
    // map, back half on the right.
    vec3 r = qngluDualParaboloidMatrix * reflect(-V, N);
    vec2 uv = r.z >= 0.0 ? vec2(0.25, 0.5) + 0.25 * vec2(r.x, -r.y) / (1.0 + r.z)
                         : vec2(0.75, 0.5) + 0.25 * vec2(-r.x, -r.y) / (1.0 - r.z);
    vec3 env = texture2D(qngltexDualParaboloid, uv).rgb * qngluTexDualParaboloidLevel;
#if QNGLD_OPT_TEX_ENVMASK >= 0
    env *= texture2D(qngltexEnvMask, vTcEnvMask.xy).r;
#endif
    color.rgb += env;
#endif
#if QNGLD_OPT_TEX_ADD >= 0
    color.rgb += texture2D(qngltexAdd, vTcAdd.xy).rgb * qngluTexAddLevel;
#endif
#if QNGLD_OPT_TEX_OPACITY >= 0
    color.a *= texture2D(qngltexOpacity, vTcOpacity.xy).r;
#endif
    // User maps modulate by their parameter's weight.
#if QNGLD_OPT_TEX_USER1 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser1, vTcUser1.xy), qngluTexUser1Param);
#endif
#if QNGLD_OPT_TEX_USER2 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser2, vTcUser2.xy), qngluTexUser2Param);
#endif
#if QNGLD_OPT_TEX_USER3 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser3, vTcUser3.xy), qngluTexUser3Param);
#endif
#if QNGLD_OPT_TEX_USER4 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser4, vTcUser4.xy), qngluTexUser4Param);
#endif
#if QNGLD_OPT_TEX_USER5 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser5, vTcUser5.xy), qngluTexUser5Param);
#endif
#if QNGLD_OPT_TEX_USER6 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser6, vTcUser6.xy), qngluTexUser6Param);
#endif
#if QNGLD_OPT_TEX_USER7 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser7, vTcUser7.xy), qngluTexUser7Param);
#endif
#if QNGLD_OPT_TEX_USER8 >= 0
    color *= mix(vec4(1.0), texture2D(qngltexUser8, vTcUser8.xy), qngluTexUser8Param);
#endif

#if QNGLD_OPT_TEX_SHADOW >= 0
    color.rgb *= qnShadow(qngltexShadow, vTcShadow, qngluTexShadowColor);
#endif
#if QNGLD_OPT_TEX_SHADOW2 >= 0
    color.rgb *= qnShadow(qngltexShadow2, vTcShadow2, qngluTexShadow2Color);
#endif

    // User samplers modulate: 2D ones at the base coordinates (or the screen
    // position without a base map), 3D ones at the eye position, cube maps by
    // the reflection vector.
#if QNGLD_OPT_TEX_BASE >= 0
    vec2 userUV = vTcBase.xy;
#else
    vec2 userUV = gl_FragCoord.xy / 256.0;
#endif
#if QNGLD_OPT_TEX_SAMPLER2D1 >= 0
    color *= texture2D(qngltexUserSampler2D1, userUV);
#endif
#if QNGLD_OPT_TEX_SAMPLER2D2 >= 0
    color *= texture2D(qngltexUserSampler2D2, userUV);
#endif
#if QNGLD_OPT_TEX_SAMPLER3D1 >= 0
    color *= texture3D(qngltexUserSampler3D1, vEyePos);
#endif
#if QNGLD_OPT_TEX_SAMPLER3D2 >= 0
    color *= texture3D(qngltexUserSampler3D2, vEyePos);
#endif
#if QNGLD_OPT_TEX_SAMPLERCUBE1 >= 0
    color *= textureCube(qngltexUserSamplerCube1, reflect(-V, N));
#endif
#if QNGLD_OPT_TEX_SAMPLERCUBE2 >= 0
    color *= textureCube(qngltexUserSamplerCube2, reflect(-V, N));
#endif

    // User profiles of the material and of the draw flags: the library's
    // standard path is profile 0; profile bit 8 tints by user vector 0 and
    // draw profile 1 by user vector 1, where the configuration has them.
#if QNGLD_PROF_MAX_USER_UNIFORM > 0
#if (QNGLD_USER_PROFILE & 8) != 0
    color *= qngluUserUniform[0];
#endif
#if QNGLD_USER_PROFILE_DRAWOBJ == 1 && QNGLD_PROF_MAX_USER_UNIFORM > 1
    color *= qngluUserUniform[1];
#endif
#endif

    // Light scattering of the sky (draw profile bit 0x40): user vectors 18-22
    // hold the scaled Rayleigh and Mie coefficients (per metre) with the
    // phase terms (1 - g^2) / 4 pi and 1 + g^2, the reciprocal extinction with
    // the out-scattering scale, the sun's irradiance with the in-scattering
    // scale, and the light's travel direction with 2g. Bit 0x20 marks ground
    // and objects (direction in eye space): they are dimmed by the air between
    // eye and fragment and take its in-scattered light; else the fragment is
    // sky (direction in the mesh's space) and becomes the light scattered
    // towards the eye along the sky's path.
#if QNGLD_PROF_MAX_USER_UNIFORM > 22 && (QNGLD_USER_PROFILE_DRAWOBJ & 0x40) != 0
    {
        vec3 betaR = qngluUserUniform[18].xyz;
        vec3 betaM = qngluUserUniform[19].xyz;
        vec3 ext = betaR + betaM;
        vec3 E = qngluUserUniform[21].xyz * qngluUserUniform[21].w;
        float g2 = qngluUserUniform[22].w;
#if (QNGLD_USER_PROFILE_DRAWOBJ & 0x20) != 0
        vec3 dir = normalize(vEyePos);
        float s = length(vEyePos) * qngluUserUniform[20].w * 1000.0;   // scene units to metres of air
#else
        mat4 inv = gl_ModelViewMatrixInverse;
        vec3 dir = normalize(mat3(inv[0].xyz, inv[1].xyz, inv[2].xyz) * vEyePos);
        float s = qnSkyPath(dir);
#endif
        float c = dot(dir, -normalize(qngluUserUniform[22].xyz));
        float phaseR = 0.05968310 * (1.0 + c * c);   // 3 / (16 pi)
        float phaseM = qngluUserUniform[18].w / pow(max(qngluUserUniform[19].w - g2 * c, 1e-4), 1.5);
        vec3 through = exp(-ext * s);
        vec3 inScatter = E * (betaR * phaseR + betaM * phaseM) * qngluUserUniform[20].xyz * (1.0 - through);
#if (QNGLD_USER_PROFILE_DRAWOBJ & 0x20) != 0
        color.rgb = color.rgb * through + inScatter;
#else
        color.rgb = inScatter;
#endif
    }
#endif

#if QNGLD_PROF_FRAG_FOG
    float fog = qnFogFactor(vEyePos);
#else
    float fog = vFog;
#endif
    color.rgb = mix(gl_Fog.color.rgb, color.rgb, fog);
    gl_FragColor = color;
}
