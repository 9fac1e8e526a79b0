// Binding programs per material and for the default profiles, and feeding
// their uniforms (GLSL) or program local parameters (ARB programs).
// Sections: [state] [per-program values] [material bind] [default programs]
//           [palette and user uniforms]
#include "Shader/qnShader_local.h"
#include "GL/qnGL.h"
#include "Light/qnLight.h"
#include "System/qnSystemGL.h"

#include <cstring>

// ---- [state] ---------------------------------------------------------------------
QNS_SHADER_NAME     qngPreShaderName = qnsInvalidShaderName;
// Points into the qngShaderManager array and owns nothing. Null means no manager entry is bound,
// and the matrix and user uniform functions below then do nothing. Code that moves entries in the
// array must clear it.
QNS_SHADER_MANAGER* qngCurrentShaderManager = nullptr;
// CPU-side copy of the user uniforms. Only the first qngShaderConfig.nUserUniform entries are sent
// to a program.
QNS_VECTOR4D        qngUserUniform[256];

// Makes the next material bind search for its program and bind it again, instead of taking the
// shortcut for an unchanged name. Needed whenever something other than the material path changes
// the GL program.
void qnResetPreShaderNameGL() { qngPreShaderName = qnsInvalidShaderName; }

namespace {
// The two ARB program types are only used as a pair, so one extension alone counts as neither.
bool HasArbPrograms() { return qngGLCaps.ARB_vertex_program && qngGLCaps.ARB_fragment_program; }

// Plain fixed-function GL: no program object, no ARB program target.
void UseNoProgram()
{
    // The extension checks keep the entry points and enables from being used on a context that
    // does not have them.
    if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
    if (HasArbPrograms()) {
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
}

// Makes a manager entry's program current; false for an entry that cannot run here.
bool UseProgram(const QNS_SHADER_MANAGER* m)
{
    if (m->ShaderType == QNE_SHADERTYPE_GLSL && qngGLCaps.ARB_shader_objects) {
        // Switches the ARB targets off first, so only one kind of program stays enabled.
        if (HasArbPrograms()) {
            glDisable(GL_VERTEX_PROGRAM_ARB);
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
        }
        glUseProgramObjectARB(m->ProgramObject);
        return true;
    }
    if (m->ShaderType == QNE_SHADERTYPE_VP_FP && HasArbPrograms()) {
        // A GLSL program object in use takes precedence over the ARB targets, so it must be
        // released or the ARB pair would have no effect.
        if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, m->VertexProgram);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, m->FragmentProgram);
        glEnable(GL_VERTEX_PROGRAM_ARB);
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        return true;
    }
    // Leaves a known state on failure: callers that get false are already on fixed-function GL and
    // need not clean up.
    UseNoProgram();
    return false;
}

// Scalars occupy a whole four-component parameter, with the value in x and zeros in the rest.
void Local(GLenum target, GLuint index, Float v) { glProgramLocalParameter4fARB(target, index, v, 0, 0, 0); }

void SetSampler(Sint32 location, Sint32 unit)
{
    // A location of -1 means the linked program has no such active uniform.
    if (location >= 0 && unit >= 0) glUniform1iARB(location, unit);
}

// ---- [per-program values] --------------------------------------------------------
void PutLights(const QNS_SHADER_MANAGER* m)
{
    // Writes to whichever program is current, so UseProgram must have succeeded for this same
    // entry beforehand.
    Sint32 nPar, nPnt, nSpot;
    qnPresentLights(&nPar, &nPnt, &nSpot);
    if (m->ShaderType == QNE_SHADERTYPE_GLSL) {
        glUniform1iARB(m->NumParallelLightLocation, nPar);
        glUniform1iARB(m->NumPointLightLocation, nPnt);
        glUniform1iARB(m->NumSpotLightLocation, nSpot);
        // The counts above go out even when they are zero, so a program does not keep counts from
        // an earlier bind. The arrays are skipped when there is nothing to upload.
        if (nPnt > 0) {
            glUniform1fvARB(m->PointLightFallOffEndLocation, nPnt, qngPointLightFallOffEnd);
            glUniform1fvARB(m->PointLightFallOffScaleLocation, nPnt, qngPointLightFallOffScale);
        }
        if (nSpot > 0) {
            glUniform1fvARB(m->SpotLightFallOffEndLocation, nSpot, qngSpotLightFallOffEnd);
            glUniform1fvARB(m->SpotLightFallOffScaleLocation, nSpot, qngSpotLightFallOffScale);
            glUniform1fvARB(m->SpotLightAngleScaleLocation, nSpot, qngSpotLightAngleScale);
        }
        return;
    }
    // Vertex parameters: 0 to 2 hold the counts, then come blocks of four starting at 3, 7, 11, 15
    // and 19. The layout therefore has room for four point and four spot lights; a fifth point
    // light would put its end value in slot 7, which belongs to the first scale value.
    Local(GL_VERTEX_PROGRAM_ARB, 0, Float(nPar));
    Local(GL_VERTEX_PROGRAM_ARB, 1, Float(nPnt));
    Local(GL_VERTEX_PROGRAM_ARB, 2, Float(nSpot));
    for (Sint32 i = 0; i < nPnt; ++i) {
        Local(GL_VERTEX_PROGRAM_ARB, 3 + i, qngPointLightFallOffEnd[i]);
        Local(GL_VERTEX_PROGRAM_ARB, 7 + i, qngPointLightFallOffScale[i]);
        // The fragment program gets the point light values too, in its own numbering: ends from 0,
        // scales from 4. Slot 8 onward is used by the material blend values.
        Local(GL_FRAGMENT_PROGRAM_ARB, i, qngPointLightFallOffEnd[i]);
        Local(GL_FRAGMENT_PROGRAM_ARB, 4 + i, qngPointLightFallOffScale[i]);
    }
    // Spot light values go to the vertex program only.
    for (Sint32 i = 0; i < nSpot; ++i) {
        Local(GL_VERTEX_PROGRAM_ARB, 11 + i, qngSpotLightFallOffEnd[i]);
        Local(GL_VERTEX_PROGRAM_ARB, 15 + i, qngSpotLightFallOffScale[i]);
        Local(GL_VERTEX_PROGRAM_ARB, 19 + i, qngSpotLightAngleScale[i]);
    }
}

void PutUserUniforms(const QNS_SHADER_MANAGER* m)
{
    const Uint32 n = qngShaderConfig.nUserUniform;
    if (n == 0) return;
    if (m->ShaderType == QNE_SHADERTYPE_GLSL) {
        // Uploads the array in one call, relying on QNS_VECTOR4D being four consecutive floats.
        glUniform4fvARB(m->UserUniformLocation, GLsizei(n), &qngUserUniform[0].x);
        return;
    }
    for (Uint32 i = 0; i < n; ++i) {
        const QNS_VECTOR4D& u = qngUserUniform[i];
        // Both stages receive the same vector at different bases. Vertex slot 143 follows the
        // matrix palette, which ends at 142, and fragment slot 28 follows the dual paraboloid
        // matrix at 25 to 27.
        glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 143 + i, u.x, u.y, u.z, u.w);
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 28 + i, u.x, u.y, u.z, u.w);
    }
}

// Samplers of every present map, shadow map and user sampler, in the unit
// numbering the header uses.
void PutSamplers(const QNS_SHADER_MANAGER* m, const QNS_SHADER_PROFILE& p)
{
    // The unit advances for a map that is present in the profile, even if the program has no
    // location for it. With a base map, one decal map and one shadow map, the units are 0, 1 and
    // 2. Reordering these calls would shift the later samplers to the wrong textures.
    Sint32 unit = 0;
    auto one = [&](bool present, Sint32 loc) {
        if (present) SetSampler(loc, unit++);
    };
    one(p.NormalMapType != 0, m->TexNormalSamplerLocation);
    one(p.bBaseMap, m->TexBaseSamplerLocation);
    one(p.nDecalMap > 0, m->TexDecalSamplerLocation);
    one(p.nDecalMap > 1, m->TexDecal2SamplerLocation);
    one(p.nDecalMap > 2, m->TexDecal3SamplerLocation);
    one(p.bSpecularMap, m->TexSpecularSamplerLocation);
    one(p.bShininessMap, m->TexShininessSamplerLocation);
    one(p.bDualParaboloidMap, m->TexDualParaboloidSamplerLocation);
    one(p.bEnvMaskMap, m->TexEnvMaskSamplerLocation);
    one(p.bModulateMap, m->TexModulateSamplerLocation);
    one(p.bAddMap, m->TexAddSamplerLocation);
    one(p.bOpacityMap, m->TexOpacitySamplerLocation);
    const Sint32 userLoc[8] = {m->TexUser1SamplerLocation, m->TexUser2SamplerLocation, m->TexUser3SamplerLocation,
                               m->TexUser4SamplerLocation, m->TexUser5SamplerLocation, m->TexUser6SamplerLocation,
                               m->TexUser7SamplerLocation, m->TexUser8SamplerLocation};
    // The member pointer table gives the profile flag, and userLoc must list the locations in the
    // same order.
    for (int i = 0; i < 8; ++i) one(p.*qnsUserMapField[i], userLoc[i]);
    one(p.nShadowMap > 0, m->TexShadowSamplerLocation);
    one(p.nShadowMap > 1, m->TexShadow2SamplerLocation);
    const Sint32 samplerLoc[6] = {m->TexUserSampler2D1Location, m->TexUserSampler2D2Location,
                                  m->TexUserSampler3D1Location, m->TexUserSampler3D2Location,
                                  m->TexUserSamplerCube1Location, m->TexUserSamplerCube2Location};
    for (int i = 0; i < 6; ++i) one(p.*qnsUserSamplerField[i], samplerLoc[i]);
}

void PutProgramValues(const QNS_SHADER_MANAGER* m, const QNS_SHADER_PROFILE& p, bool stdShaderMaterial)
{
    // Light values are sent first, for both program types; the rest depends on the type. The entry
    // must already be current, because uniforms and local parameters go to the bound program.
    PutLights(m);
    const QNS_RGB& c1 = qngMatCtrlShadowMap[0].col;
    const QNS_RGB& c2 = qngMatCtrlShadowMap[1].col;
    if (m->ShaderType == QNE_SHADERTYPE_GLSL) {
        PutSamplers(m, p);
        glUniformMatrix3fvARB(m->DualParaboloidMatrixLocation, 1, GL_FALSE, qngDualParaboloidMatrix33);
        // A GLSL program gets the shadow colors only if the profile has shadow maps. The ARB
        // branch below writes parameters 15 and 16 regardless.
        if (p.nShadowMap > 0) {
            glUniform3fARB(m->TexShadowColorLocation, c1.r, c1.g, c1.b);
            glUniform3fARB(m->TexShadow2ColorLocation, c2.r, c2.g, c2.b);
        }
    } else {
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 15, c1.r, c1.g, c1.b, 0.0f);
        glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 16, c2.r, c2.g, c2.b, 0.0f);
        // Fragment parameters 25 to 27 take the matrix one column at a time, and only for standard
        // shader materials.
        if (stdShaderMaterial) {
            const Float* d = qngDualParaboloidMatrix33;
            for (int col = 0; col < 3; ++col)
                glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 25 + col, d[3 * col], d[3 * col + 1],
                                             d[3 * col + 2], d[3 * col + 3]);
        }
    }
    // Sends the current user values with a newly bound program. Later changes to the array need
    // qnPutUserUniformGL to reach a program that stays bound.
    PutUserUniforms(m);
}

// Blend values of a material's textures, walked in the kind order of the
// unit numbering (one descriptor per kind the material has).
void PutMaterialValues(const QNS_SHADER_MANAGER* m, const QNS_MATERIALPTR* mp)
{
    const bool glsl = m->ShaderType == QNE_SHADERTYPE_GLSL;
    // One value, two routes: by location in GLSL, or by parameter index in ARB programs. In the
    // ARB case ~0 means no fragment slot and a negative arbVert means no vertex slot.
    auto send = [&](Sint32 loc, GLuint arbFrag, Sint32 arbVert, Float v) {
        if (glsl) {
            glUniform1fARB(loc, v);
            return;
        }
        if (arbFrag != GLuint(~0u)) Local(GL_FRAGMENT_PROGRAM_ARB, arbFrag, v);
        if (arbVert >= 0) Local(GL_VERTEX_PROGRAM_ARB, GLuint(arbVert), v);
    };
    if (!mp || !mp->pMaterial) return;
    // Other material types have no descriptor list to walk here, so base and decal blending are
    // set to full strength.
    if (!(mp->fType & QNF_MATTYPE_STDSHADER)) {
        send(m->TexBaseAlphaLocation, 8, -1, 1.0f);
        send(m->TexDecalAlphaLocation, 9, -1, 1.0f);
        return;
    }
    const auto* mat = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(mp->pMaterial);
    struct KindValue { QNF_TEXTURETYPE bit; Sint32 loc; GLuint frag; Sint32 vert; };
    const GLuint none = ~0u;
    // The order of rows matters, not the numeric order of the bits: 0x80 and 0x100 come before
    // 0x8. Rows without a location or slot must stay, because their texture still takes up a
    // descriptor.
    const KindValue order[] = {
        {0x1, -1, none, -1}, {0x2, m->TexBaseAlphaLocation, 8, -1}, {0x4, m->TexDecalAlphaLocation, 9, -1},
        {0x80, m->TexDecal2AlphaLocation, 10, -1}, {0x100, m->TexDecal3AlphaLocation, 11, -1},
        {0x8, -1, none, -1}, {0x200, m->TexShininessLevelLocation, 12, -1},
        {0x400, m->TexDualParaboloidLevelLocation, 13, -1}, {0x800, -1, none, -1}, {0x10, -1, none, -1},
        {0x20, m->TexAddLevelLocation, 14, -1}, {0x40, -1, none, -1},
        {0x1000, m->TexUser1ParamLocation, 17, 23}, {0x2000, m->TexUser2ParamLocation, 18, 24},
        {0x4000, m->TexUser3ParamLocation, 19, 25}, {0x8000, m->TexUser4ParamLocation, 20, 26},
        {0x10000, m->TexUser5ParamLocation, 21, 27}, {0x20000, m->TexUser6ParamLocation, 22, 28},
        {0x40000, m->TexUser7ParamLocation, 23, 29}, {0x80000, m->TexUser8ParamLocation, 24, 30},
    };
    // Index of the next descriptor, advanced only for kinds the material has. With fTexType 0xB
    // (bits 0x1, 0x2 and 0x8), descriptor 0 is consumed without sending, descriptor 1 supplies the
    // base alpha, and descriptor 2 is again only consumed.
    Sint32 d = 0;
    for (const KindValue& k : order) {
        if (!(mat->fTexType & k.bit)) continue;
        // Stops when the type bits promise more textures than the material has descriptors, so the
        // array is not read past nTex.
        if (d >= mat->nTex || !mat->pTexDesc) break;
        const Float blend = mat->pTexDesc[d++].Blend;
        if (k.loc >= 0 || (!glsl && k.frag != none)) send(k.loc, k.frag, k.vert, blend);
    }
}
}  // namespace

// ---- [material bind] -------------------------------------------------------------
void qnBindShaderGL(const QNS_DRAWCALLBACK_VAL* val)
{
    // With no built programs there is nothing to search, not even the fixed default, so plain GL
    // is used.
    if (qngBuildShaderCurrentNum <= 0) {
        UseNoProgram();
        return;
    }
    QNS_SHADER_PROFILE p;
    // When no profile can be made for this draw, the fixed default program is bound instead. The
    // remembered name is dropped so the next draw does not assume its program is still current.
    if (qnSetupShaderProfile(&p, val->pMaterial, val->pVtxListPtr, val->DrawFlag) < 0) {
        qnResetPreShaderNameGL();
        qnBindFixedShaderGL();
        return;
    }
    if (p.bLighting && (p.nFragParallelLight > 0 || p.nFragPointLight > 0)) {
        Sint32 nPar, nPnt, nSpot;
        qnPresentLights(&nPar, &nPnt, &nSpot);
        // Bits 16-17 and 18-19 of DrawFlag ask for 0 to 3 fragment parallel and point lights. The
        // request is capped by the lights present: for 0xD0000 it is 1 parallel and 3 point, and
        // with two point lights present the profile gets 2. This must happen before packing,
        // because the counts select the program.
        const Sint32 askPar = Sint32((val->DrawFlag >> 16) & 3), askPnt = Sint32((val->DrawFlag >> 18) & 3);
        p.nFragParallelLight = askPar < nPar ? askPar : nPar;
        p.nFragPointLight = askPnt < nPnt ? askPnt : nPnt;
    }
    QNS_SHADER_NAME name;
    if (!qnPackShaderName(&p, &name)) {
        qnResetPreShaderNameGL();
        qnBindFixedShaderGL();
        return;
    }
    // An unchanged name means the program from the previous material bind is still current, so the
    // search, the GL binds and the per-program values are skipped.
    const bool same = qnNameEqual(name, qngPreShaderName);
    if (same) {
        if (!qngCurrentShaderManager) return;
    } else {
        qngCurrentShaderManager = qnSearchShaderManager(name);
        if (!qngCurrentShaderManager) {
            // Registers the missing name so that a later build can produce its program. This draw
            // still uses the fixed default.
            if (qngShaderNameAutoRegist) qnRegistShaderNameGL(name);
            qnResetPreShaderNameGL();
            qnBindFixedShaderGL();
            return;
        }
        // UseProgram has already fallen back to fixed-function GL here, so only the bookkeeping is
        // cleared.
        if (!UseProgram(qngCurrentShaderManager)) {
            qngCurrentShaderManager = nullptr;
            qnResetPreShaderNameGL();
            return;
        }
        // Sent only after a program change. The profile supplies the sampler units, so it must be
        // the one that was packed into this name.
        PutProgramValues(qngCurrentShaderManager, p,
                         val->pMaterial && (val->pMaterial->fType & QNF_MATTYPE_STDSHADER));
    }
    // Blend values depend on the material and not just on the program. They are resent when the
    // program changed, when the material differs from the previous one, or when the caller marks
    // it modified.
    if (!same || val->iMaterial != val->iPrevMaterial || val->bModified)
        PutMaterialValues(qngCurrentShaderManager, val->pMaterial);
    // Recorded only once the bind has succeeded; the failure paths return earlier with the name
    // reset.
    qngPreShaderName = name;
}

// ---- [default programs] ----------------------------------------------------------
namespace {
// Binds the built program of a default name; false (fixed-function GL) when
// nothing is built or the name is missing.
const QNS_SHADER_MANAGER* BindDefault(const QNS_SHADER_NAME& name)
{
    // Sets the shared current entry as well as returning it, so matrices and user uniforms sent
    // afterwards reach the default program.
    qngCurrentShaderManager = qngBuildShaderCurrentNum > 0 ? qnSearchShaderManager(name) : nullptr;
    if (!qngCurrentShaderManager || !UseProgram(qngCurrentShaderManager)) {
        qngCurrentShaderManager = nullptr;
        UseNoProgram();
        return nullptr;
    }
    return qngCurrentShaderManager;
}

void BaseTexture(const QNS_SHADER_MANAGER* m)
{
    // Default drawing uses texture unit 0 at full blend. ARB programs need no sampler assignment
    // here, only fragment parameter 8, the same slot PutMaterialValues uses for the base alpha.
    if (m->ShaderType == QNE_SHADERTYPE_GLSL) {
        SetSampler(m->TexBaseSamplerLocation, 0);
        glUniform1fARB(m->TexBaseAlphaLocation, 1.0f);
    } else {
        Local(GL_FRAGMENT_PROGRAM_ARB, 8, 1.0f);
    }
}
}  // namespace

void qnBindFixedShaderGL()
{
    // A default bind changes the program behind the material cache's back.
    qnResetPreShaderNameGL();
    // No values are sent after this bind; the result is not needed because BindDefault falls back
    // by itself.
    BindDefault(qngFixedShaderName);
}

void qnBindPrintShaderGL()
{
    qnResetPreShaderNameGL();
    // On null, BindDefault has already gone to fixed-function GL, so there is no program to feed.
    if (const QNS_SHADER_MANAGER* m = BindDefault(qngPrintShaderName)) BaseTexture(m);
}

void qnBindPrimitive2DShaderGL(QNE_BOOL bTexture)
{
    qnResetPreShaderNameGL();
    const QNS_SHADER_MANAGER* m = BindDefault(qnGetPrimitive2DShaderName(bTexture));
    if (!m) {
        // The 2D program is missing although others are built, so the fixed default is tried. With
        // nothing built, the first BindDefault has already left plain GL active.
        if (qngBuildShaderCurrentNum > 0) BindDefault(qngFixedShaderName);
        return;
    }
    // An ARB pair gets its base alpha whether or not a texture is used; a GLSL program gets
    // sampler and alpha only when textured.
    if (m->ShaderType == QNE_SHADERTYPE_VP_FP) Local(GL_FRAGMENT_PROGRAM_ARB, 8, 1.0f);
    else if (bTexture) BaseTexture(m);
}

void qnBindPrimitive3DShaderGL(QNE_BOOL bLighting, QNE_BOOL bTexture, QNE_PRIM_TEXCOORD texcoord)
{
    qnResetPreShaderNameGL();
    // Lighting, texturing and the kind of texture coordinate together choose the program. The same
    // flags decide below which values it is fed.
    const QNS_SHADER_MANAGER* m = BindDefault(qnGetPrimitive3DShaderName(bLighting, bTexture, texcoord));
    if (!m) {
        if (qngBuildShaderCurrentNum > 0) BindDefault(qngFixedShaderName);
        return;
    }
    if (bLighting) PutLights(m);
    if (bTexture) BaseTexture(m);
}

// ---- [palette and user uniforms] -------------------------------------------------
namespace {
// Inverse transpose of the upper-left 3x3, column-major; zeros when singular.
void InvertTranspose33(Float* out, const QNS_MATRIX& m)
{
    // The matrix is stored column by column, so the first row of the 3x3 part is at indices 0, 4
    // and 8. The translation at 12 to 14 is left out, as it does not apply to normals.
    const Float a = m.m[0], b = m.m[4], c = m.m[8];
    const Float d = m.m[1], e = m.m[5], f = m.m[9];
    const Float g = m.m[2], h = m.m[6], i = m.m[10];
    // A, B and C are the cofactors of the first row. They give the determinant and are reused as
    // the first row of the result.
    const Float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const Float det = a * A + b * B + c * C;
    // Avoids dividing by zero. Only an exact zero is caught; a nearly singular matrix still gives
    // very large values.
    if (det == 0.0f) {
        std::memset(out, 0, 9 * sizeof(Float));
        return;
    }
    // For a pure scale of 2, 4 and 5 the determinant is 40 and the diagonal cofactors are 20, 10
    // and 8, giving 0.5, 0.25 and 0.2. Normals are thus scaled by the inverse, which keeps them
    // perpendicular to the scaled surface.
    const Float k = 1.0f / det;
    // The inverse transpose is the cofactor matrix over the determinant.
    const Float cof[3][3] = {{A, B, C},
                             {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                             {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    // cof[r][c] belongs at row r, column c; stored column by column.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[3 * col + row] = cof[row][col] * k;
}
}  // namespace

void qnPutShaderUniformMatrices(const QNS_MATRIX* pMtxPal, const Uint16* pMtxIdx, Sint32 nMtxIdx)
{
    const QNS_SHADER_MANAGER* m = qngCurrentShaderManager;
    // Sixteen is a hard limit: it is the size of the local arrays, and in the ARB layout a
    // seventeenth position matrix would start at 95, where the normal matrices begin. Out-of-range
    // counts send nothing at all.
    if (!m || nMtxIdx <= 0 || nMtxIdx > 16 || !pMtxPal || !pMtxIdx) return;
    Float pos[16][16], nrm[16][9];
    for (Sint32 i = 0; i < nMtxIdx; ++i) {
        // pMtxIdx maps the compact slots seen by the shader to entries of the full palette. Its
        // values are not range checked, so the caller must keep them within pMtxPal.
        const QNS_MATRIX& src = pMtxPal[pMtxIdx[i]];
        std::memcpy(pos[i], src.m, sizeof pos[i]);
        InvertTranspose33(nrm[i], src);
    }
    if (m->ShaderType == QNE_SHADERTYPE_GLSL) {
        glUniformMatrix4fvARB(m->PositionMatrixLocation, nMtxIdx, GL_FALSE, &pos[0][0]);
        glUniformMatrix3fvARB(m->NormalMatrixLocation, nMtxIdx, GL_FALSE, &nrm[0][0]);
        return;
    }
    if (m->ShaderType != QNE_SHADERTYPE_VP_FP) return;
    for (Sint32 i = 0; i < nMtxIdx; ++i) {
        // ARB programs take one column per parameter. Positions fill 31 to 94 and normals 95 to
        // 142, so matrix 2 has its position at 39 to 42 and its normal matrix at 101 to 103.
        for (int c = 0; c < 4; ++c)
            glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(31 + 4 * i + c), &pos[i][4 * c]);
        for (int c = 0; c < 3; ++c)
            glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, GLuint(95 + 3 * i + c), nrm[i][3 * c],
                                         nrm[i][3 * c + 1], nrm[i][3 * c + 2], 0.0f);
    }
}

void qnSetUserUniformGL(Sint32 idx, Float x, Float y, Float z, Float w)
{
    // An index outside the array is reported through qnShaderStop and nothing is stored.
    if (idx < 0 || idx > 255) {
        qnShaderStop(nullptr);
        return;
    }
    // Only stores the value. It reaches GL with the next program change in qnBindShaderGL or
    // through qnPutUserUniformGL.
    qngUserUniform[idx] = {x, y, z, w};
}

void qnPutUserUniformGL(const QNS_DRAWCALLBACK_VAL* /*val*/)
{
    // Sends the values again to the bound program, for changes made while the same program stays
    // current.
    if (qngCurrentShaderManager) PutUserUniforms(qngCurrentShaderManager);
}
