// The built-in material step: cache, flags, colours, logic; and the global
// material controls with their setters.
// Sections: [controls] [cache and callback] [flags] [colour] [logic] [step]
#include "Draw/qnMaterial_local.h"
#include "Draw/qnDebugDraw.h"
#include "Draw/qnFog.h"
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "PxNumber.h"

#include <cstdio>
#include <cstring>

// ---- [controls] ----------------------------------------------------------------
QNS_MATCTRL_RGB          qngMatCtrlDiffuse;
QNS_MATCTRL_RGB          qngMatCtrlAmbient;
QNS_MATCTRL_RGB          qngMatCtrlSpecular;
QNS_MATCTRL_ALPHA        qngMatCtrlAlpha;
QNS_MATCTRL_ENVTEXMATRIX qngMatCtrlEnvTexMtx = {QNE_MATCTRL_TEXCOORDSRC_NORMAL, qngUnitMatrix};
QNS_MATCTRL_BLENDMODE    qngMatCtrlBlendMode;
// Indexed by texture slot, the next table by texture kind. Static storage starts both zeroed, so
// each entry begins as QNE_MATCTRLMODE_NONE.
QNS_MATCTRL_TEXOFFSET    qngMatCtrlTexOffset[QNE_TEXSLOT_MAX];
QNS_MATCTRL_TEXOFFSET    qngMatCtrlTexOffsetGL[QNE_TEXTURETYPE_MAX];
QNS_MATCTRL_TEXLODBIAS   qngMatCtrlTexLodBias[QNE_TEXTURETYPE_MAX];
QNS_MATCTRL_SHADOWMAP    qngMatCtrlShadowMap[QNE_SHADOWMAP_MAX] = {
    {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 0}},
    {0, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, {0, 0, 0}},
};
QNS_MATCTRL_USERSAMPLER  qngMatCtrlUserSamplerTexName[QNE_USER_SAMPLER_MAX];
Float qngDualParaboloidMatrix33[10] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
// Column order: t is scaled by m[5] = -1 and moved by m[13] = 1, so t = 0.25 becomes 0.75.
const QNS_MATRIX qngEnvMtx = {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}};

// Hands ok back so that a setter can test and report in one expression. The message is printed
// through "%s", so a percent sign in it is harmless.
bool qnCheckIndex(bool ok, const char* message)
{
    if (!ok) std::printf("%s", message);
    return ok;
}

void qnSetMaterialControlDiffuse(QNE_MATCTRLMODE mode, Float r, Float g, Float b)
{
    // Takes effect only in draws with QNF_DRAWOBJ_CTRL_DIFFUSE, and only when a colour record is
    // next sent. A change between two meshsets that share a colour record is not seen until the
    // cache is reset.
    qngMatCtrlDiffuse = {mode, {r, g, b}};
}
void qnSetMaterialControlAmbient(QNE_MATCTRLMODE mode, Float r, Float g, Float b)
{
    qngMatCtrlAmbient = {mode, {r, g, b}};
}
void qnSetMaterialControlSpecularGL(QNE_MATCTRLMODE mode, Float r, Float g, Float b)
{
    qngMatCtrlSpecular = {mode, {r, g, b}};
}
void qnSetMaterialControlAlpha(QNE_MATCTRLMODE mode, Float alpha) { qngMatCtrlAlpha = {mode, alpha}; }

void qnSetMaterialControlEnvTexMatrix(QNE_MATCTRL_TEXCOORDSRC texsrc, const QNS_MATRIX* mtx)
{
    qngMatCtrlEnvTexMtx.texcoordsrc = texsrc;
    // The matrix is copied, so the caller's may go away afterwards; null restores the identity.
    qngMatCtrlEnvTexMtx.texmtx = mtx ? *mtx : qngUnitMatrix;
}

void qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND blendmode) { qngMatCtrlBlendMode.blendmode = blendmode; }

void qnSetMaterialControlTextureOffset(QNE_TEXSLOT slot, QNE_MATCTRLMODE mode, Float u, Float v)
{
    // Both ends are tested because the enum is signed and a cast can bring in a negative index.
    if (!qnCheckIndex(slot >= 0 && slot < QNE_TEXSLOT_MAX,
                      "Illegal value : 1st parameter of qnSetMaterialControlTextureOffset()\n"))
        return;
    qngMatCtrlTexOffset[slot] = {mode, {u, v}};
}

void qnSetMaterialControlTextureOffsetGL(QNE_TEXTURETYPE_GL textype, QNE_MATCTRLMODE mode, Float u, Float v)
{
    if (!qnCheckIndex(textype >= 0 && textype < QNE_TEXTURETYPE_MAX,
                      "Illegal value : 1st parameter of qnSetMaterialControlTextureOffsetGL()\n"))
        return;
    qngMatCtrlTexOffsetGL[textype] = {mode, {u, v}};
}

void qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL textype, QNE_MATCTRLMODE mode, Float bias)
{
    if (!qnCheckIndex(textype >= 0 && textype < QNE_TEXTURETYPE_MAX,
                      "Illegal value : 1st parameter of qnSetMaterialControlTextureLodBiasGL()\n"))
        return;
    qngMatCtrlTexLodBias[textype] = {mode, bias};
}

void qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP idx, Uint32 texname, const QNS_MATRIX* mtx, Float r, Float g,
                                     Float b)
{
    if (!qnCheckIndex(idx >= 0 && idx < QNE_SHADOWMAP_MAX,
                      "Illegal value : 1st parameter of qnSetMaterialControlShadowMapGL()\n"))
        return;
    QNS_MATCTRL_SHADOWMAP& s = qngMatCtrlShadowMap[idx];
    s.texname = texname;
    // The two matrix types differ, hence a raw copy. The size comes from the destination, so the
    // source must hold at least as many floats.
    std::memcpy(s.mtx.m, (mtx ? mtx : &qngUnitMatrix)->m, sizeof s.mtx.m);
    s.col = {r, g, b};
}

void qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER idx, Uint32 texname)
{
    if (!qnCheckIndex(idx >= 0 && idx < QNE_USER_SAMPLER_MAX,
                      "Illegal value : 1st parameter of qnSetMaterialControlUserSamplerGL()\n"))
        return;
    qngMatCtrlUserSamplerTexName[idx].texname = texname;
}

void qnSetDualParaboloidMatrixGL(const QNS_MATRIX* mtx)
{
    // Skips elements 3, 7 and 11, the fourth of each column, and leaves out the translation. Entry
    // 9 of the target is not written and keeps its initial 0. mtx must not be null.
    static const int src[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; ++i) qngDualParaboloidMatrix33[i] = mtx->m[src[i]];
}

// ---- [cache and callback] ------------------------------------------------------
QNF_MATFLAG               qngPreMatFlag = 0xFFFFFFFFu;
// Records are compared by address, not content: one edited in place counts as unchanged until
// qnInitPreviousMaterialValueGL runs.
const QNS_MATERIAL_COLOR* qngpPreMatColor = nullptr;
const QNS_MATERIAL_LOGIC* qngpPreMatLogic = nullptr;

namespace {
QNS_MATERIALCALLBACK_FUNC s_materialCallback = nullptr;
}

void qnSetMaterialCallback(QNS_MATERIALCALLBACK_FUNC func) { s_materialCallback = func; }
QNS_MATERIALCALLBACK_FUNC qnGetMaterialCallback() { return s_materialCallback; }

// Call this after anything else has changed the GL state that the step sets; otherwise the next
// material may be skipped as already in place.
void qnInitPreviousMaterialValueGL()
{
    qngPreMatFlag = 0xFFFFFFFFu;
    qngpPreMatColor = nullptr;
    qngpPreMatLogic = nullptr;
    qnResetPreShaderNameGL();
}

QNE_BOOL qnPutMaterial(QNS_DRAWCALLBACK_VAL* val)
{
    // An installed callback replaces the built-in step entirely, and its result is returned as is.
    // To get the normal material as well it has to call qnPutMaterialCore itself.
    if (s_materialCallback) return s_materialCallback(val);
    return qnPutMaterialCore(val);
}

// ---- [flags] -------------------------------------------------------------------
namespace {
void SetCulling(QNF_DRAWOBJ flag, QNF_MATFLAG matflag)
{
    GLenum cull = GL_BACK;
    switch (flag & QNF_DRAWOBJ_CULL_MASK) {
    case QNF_DRAWOBJ_CULL_FRONT: cull = GL_FRONT; break;
    case QNF_DRAWOBJ_CULL_BACK: cull = GL_BACK; break;
    case QNF_DRAWOBJ_CULL_NONE: cull = GL_NONE; break;
    // No cull bits in the draw flags, so the material decides: bit 0x1 makes it double-sided. With
    // bits 0x40 in the draw flags, front faces are culled even if the material has 0x1.
    default: cull = (matflag & 0x1) ? GL_NONE : GL_BACK; break;
    }
    // GL_NONE is only a marker here; glCullFace does not accept it.
    if (cull == GL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull);
    }
}

void SetTwoSide(bool on)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
    // The enable below exists only with ARB_vertex_program; without the extension it would raise a
    // GL error. The light model setting above covers fixed-function lighting.
    if (!qngGLCaps.ARB_vertex_program) return;
    if (on) glEnable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
    else glDisable(GL_VERTEX_PROGRAM_TWO_SIDE_ARB);
}
}  // namespace

void qnPutMaterialFlagGL(const QNS_DRAWCALLBACK_VAL* val, QNF_MATFLAG fMatFlag)
{
    const QNF_DRAWOBJ flag = val->DrawFlag;
    SetCulling(flag, fMatFlag);
    SetTwoSide((fMatFlag & 0x18) != 0);
    // Either side can turn lighting off, and neither can force it on against the other.
    if ((flag & QNF_DRAWOBJ_NO_LIGHTING) || (fMatFlag & 0x2)) glDisable(GL_LIGHTING);
    else glEnable(GL_LIGHTING);
    // Fog needs both the global switch and a material without bit 0x4. The stored distances are
    // sent again here, so a material change with a new flag word also picks up new fog values.
    qnPutFogSwitchGL((qngFogSwitch && !(fMatFlag & 0x4)) ? QNE_TRUE : QNE_FALSE);
    glDepthMask(((fMatFlag & 0x100) || (flag & QNF_DRAWOBJ_NO_DEPTH_WRITE)) ? GL_FALSE : GL_TRUE);
    if (flag & QNF_DRAWOBJ_NO_COLOR_WRITE) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
        // One material bit per channel, set meaning masked: 0x1200 is 0x200 and 0x1000, so red and
        // alpha are not written while green and blue are.
        glColorMask(!(fMatFlag & 0x200), !(fMatFlag & 0x400), !(fMatFlag & 0x800), !(fMatFlag & 0x1000));
    }
    // Only the material's word is remembered, not DrawFlag. New draw flags with the same material
    // word therefore need a cache reset before they reach GL.
    qngPreMatFlag = fMatFlag;
}

// ---- [colour] ------------------------------------------------------------------
namespace {
// Ambient and specular controls: REPLACE gives the control colour with alpha 1;
// ADD and MODULATE combine red, green and blue and keep the stored alpha.
QNS_RGBA ApplyRGBCtrl(const QNS_MATCTRL_RGB& c, QNS_RGBA s)
{
    switch (c.mode) {
    case QNE_MATCTRLMODE_REPLACE: return {c.col.r, c.col.g, c.col.b, 1.0f};
    case QNE_MATCTRLMODE_ADD:
    case QNE_MATCTRLMODE_MODULATE:
        return {qnApplyCtrl(c.mode, s.r, c.col.r), qnApplyCtrl(c.mode, s.g, c.col.g),
                qnApplyCtrl(c.mode, s.b, c.col.b), s.a};
    default: return s;
    }
}

QNS_RGBA StoredSpecular(const QNS_MATERIAL_STDSHADER_COLOR* p)
{
    QNS_RGBA s = p->Specular;
    // Without bit 0x2 the last word is not taken as an intensity, since it may hold the
    // colour-material selector instead. Alpha is never scaled.
    if (p->fFlag & 0x2) {
        s.r *= p->SpecularIntensity;
        s.g *= p->SpecularIntensity;
        s.b *= p->SpecularIntensity;
    }
    return s;
}
}  // namespace

void qnPutMaterialColorGL(Uint32 face, const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_STDSHADER_COLOR* pColor)
{
    const QNF_DRAWOBJ flag = val->DrawFlag;
    if (pColor->fFlag & 0x1) {
        Uint32 vtxCol;  // the fixed-function record's last word
        // Copies the bits; a plain conversion would turn the float's numeric value into an integer
        // and lose the stored enum.
        std::memcpy(&vtxCol, &pColor->SpecularIntensity, sizeof vtxCol);
        // The parameter is selected before tracking is enabled, because enabling copies the
        // current colour into whatever is selected at that moment. An unknown value leaves the
        // earlier selection in place.
        if (qnIsColorMaterialGL(vtxCol)) glColorMaterial(face, vtxCol);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    // Starts from white, so a meshset that sends no vertex colours does not inherit the colour
    // left by earlier drawing.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glSecondaryColor3f(1.0f, 1.0f, 1.0f);

    QNS_RGBA amb = pColor->Ambient, dif = pColor->Diffuse, spe;
    // Shortcut past the controls. A flag tested in the else branch must also be part of
    // QNF_DRAWOBJ_COLOR_CONTROLS, or it is ignored when set alone.
    if (!(flag & QNF_DRAWOBJ_COLOR_CONTROLS)) {
        spe = StoredSpecular(pColor);
    } else {
        if (flag & QNF_DRAWOBJ_CTRL_AMBIENT) amb = ApplyRGBCtrl(qngMatCtrlAmbient, amb);
        // ApplyRGBCtrl is not used because diffuse alpha has its own control. Replacing (0.5, 0.5,
        // 0.5, 0.3) by red gives (1, 0, 0, 0.3), where ambient would end with alpha 1.
        if (flag & QNF_DRAWOBJ_CTRL_DIFFUSE) {
            const QNS_MATCTRL_RGB& c = qngMatCtrlDiffuse;
            dif.r = qnApplyCtrl(c.mode, dif.r, c.col.r);
            dif.g = qnApplyCtrl(c.mode, dif.g, c.col.g);
            dif.b = qnApplyCtrl(c.mode, dif.b, c.col.b);
        }
        if (flag & QNF_DRAWOBJ_CTRL_ALPHA) dif.a = qnApplyCtrl(qngMatCtrlAlpha.mode, dif.a, qngMatCtrlAlpha.alpha);
        // Takes precedence over the specular control, so an ADD cannot bring the highlight back.
        if (flag & QNF_DRAWOBJ_NO_SPECULAR) {
            spe = {0.0f, 0.0f, 0.0f, 1.0f};
        } else {
            spe = StoredSpecular(pColor);
            // The control comes after the intensity and is not scaled by it: stored 0.8 at
            // intensity 0.5 with ADD 0.1 gives 0.4 + 0.1 = 0.5.
            if (flag & QNF_DRAWOBJ_CTRL_SPECULAR) spe = ApplyRGBCtrl(qngMatCtrlSpecular, spe);
        }
    }
    // GL takes 0 to its limit; a file's negative or NaN value would be an error.
    const Float shininess = PxClampFinite(pColor->Shininess, 0.0f, qngGLExtensions.max_shininess, 0.0f);
    // GL reads four floats from each address, so QNS_RGBA must keep r, g, b, a adjacent and in
    // this order.
    glMaterialfv(face, GL_AMBIENT, &amb.r);
    glMaterialfv(face, GL_DIFFUSE, &dif.r);
    glMaterialfv(face, GL_SPECULAR, &spe.r);
    glMaterialfv(face, GL_EMISSION, &pColor->Emission.r);
    glMaterialf(face, GL_SHININESS, shininess);
    qngpPreMatColor = reinterpret_cast<const QNS_MATERIAL_COLOR*>(pColor);
}

// ---- [logic] -------------------------------------------------------------------
void qnPutMaterialLogicGL(const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_LOGIC* p)
{
    const QNF_DRAWOBJ flag = val->DrawFlag;
    // The blend control wins over the record: blending is on even for a material that has it off,
    // and the record's factors, equation and blend colour are not read.
    if (flag & QNF_DRAWOBJ_CTRL_BLEND) {
        glEnable(GL_BLEND);
        switch (qngMatCtrlBlendMode.blendmode) {
        case QNE_MATCTRL_BLEND_ALPHA:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBlendEquation(GL_FUNC_ADD);
            break;
        case QNE_MATCTRL_BLEND_ADD:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBlendEquation(GL_FUNC_ADD);
            break;
        case QNE_MATCTRL_BLEND_SUBTRACT:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            // Destination minus source: with destination 0.8, source 0.5 and alpha 0.4 the result
            // is 0.8 - 0.5 * 0.4 = 0.6.
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
        default: break;
        }
    } else if (p->fFlag & 0x1) {
        glEnable(GL_BLEND);
        // The factors come from material data, and GL rejects unknown enums. As a call sets source
        // and destination together, one bad factor drops the whole call and the previous factors
        // stay.
        const bool rgb = qnIsBlendFactorGL(p->SrcFactorRGB) && qnIsBlendFactorGL(p->DstFactorRGB);
        if (p->fFlag & 0x2) {
            if (rgb && qnIsBlendFactorGL(p->SrcFactorA) && qnIsBlendFactorGL(p->DstFactorA))
                glBlendFuncSeparate(p->SrcFactorRGB, p->DstFactorRGB, p->SrcFactorA, p->DstFactorA);
        } else if (rgb) {
            glBlendFunc(p->SrcFactorRGB, p->DstFactorRGB);
        }
        glBlendColor(p->BlendColor.r, p->BlendColor.g, p->BlendColor.b, p->BlendColor.a);
        if (qnIsBlendEquationGL(p->BlendOp)) glBlendEquation(p->BlendOp);
    } else {
        glDisable(GL_BLEND);
    }
    if (p->fFlag & 0x4) {
        // While the logic operation is enabled GL does not blend colours, whatever was set above.
        glEnable(GL_COLOR_LOGIC_OP);
        if (qnIsLogicOpGL(p->LogicOp)) glLogicOp(p->LogicOp);
    } else {
        glDisable(GL_COLOR_LOGIC_OP);
    }
    // The draw flag can only suppress the test; it cannot enable one the material lacks.
    if ((p->fFlag & 0x8) && !(flag & QNF_DRAWOBJ_NO_ALPHA_TEST)) {
        glEnable(GL_ALPHA_TEST);
        if (qnIsCompareFuncGL(p->AlphaFunc)) glAlphaFunc(p->AlphaFunc, p->AlphaRef);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (p->fFlag & 0x10) {
        glEnable(GL_DEPTH_TEST);
        if (qnIsCompareFuncGL(p->DepthFunc)) glDepthFunc(p->DepthFunc);
    } else {
        // With the depth test disabled GL writes no depth either, even when the flag step left the
        // depth mask on.
        glDisable(GL_DEPTH_TEST);
    }
    qngpPreMatLogic = p;
}

// ---- [step] --------------------------------------------------------------------
void qnPutDebugMaterialGL(const QNS_DRAWCALLBACK_VAL* val)
{
    qnPutFixedMaterialGL();
    const QNF_DRAWOBJ flag = val->DrawFlag;
    // Normal display needs only the fixed material, so it leaves before culling and the debug
    // colours are chosen.
    if (flag & QNF_DRAWOBJ_NORMAL_DISPLAY) return;
    const QNS_MATERIALPTR* m = val->pMaterial;
    Sint32 nTex = 0;
    if (m && m->pMaterial) {
        // Both descriptor kinds start with their flag word.
        QNF_MATFLAG matflag;
        std::memcpy(&matflag, m->pMaterial, sizeof matflag);
        // Culling still follows the material, so the debug view shows the same faces as the normal
        // draw.
        SetCulling(flag, matflag);
        if (m->fType & QNF_MATTYPE_STDSHADER) nTex = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(m->pMaterial)->nTex;
        else if (m->fType & QNF_MATTYPE_MATERIAL) nTex = static_cast<const QNS_MATERIAL_DESC*>(m->pMaterial)->nTex;
    }
    // Bits 12 to 14 as a number: 0x5000 gives 5, colour by material.
    switch ((flag >> 12) & 7) {
    case 1: qnPutWireColor(); break;
    case 2: qnPutColorNTexture(nTex); break;
    case 4: qnPutColorMeshset(val->iMeshset, val->iSubobject); break;
    case 5: qnPutColorMaterial(val->iMaterial); break;
    case 6: qnPutColorNWeight(val->pVtxListPtr); break;
    case 7: qnPutColorShader(val); break;
    default: break;  // 3: the draw colours each strip
    }
}

QNE_BOOL qnPutMaterialCore(const QNS_DRAWCALLBACK_VAL* val)
{
    const QNF_DRAWOBJ flag = val->DrawFlag;
    // Handled before any comparison with the previous meshset, so the debug setup runs for each
    // meshset, repeated materials included.
    if (flag & (QNF_DRAWOBJ_DEBUG_COLOR_MASK | QNF_DRAWOBJ_NORMAL_DISPLAY)) {
        qnPutDisableTexturesGL();
        qnPutDebugMaterialGL(val);
        return QNE_TRUE;
    }
    // -1 means there is no previous meshset to compare with. val is const, so bModified is not
    // cleared here and forces a full put for as long as it stays set.
    if (val->iPrevMaterial == -1 || val->bModified) {
        qnInitPreviousMaterialValueGL();
    } else if (val->iMaterial == val->iPrevMaterial) {
        // The shader depends on the vertex list too.
        if ((flag & QNF_DRAWOBJ_STDSHADER) && val->iVtxList != val->iPrevVtxList) qnBindShaderGL(val);
        return QNE_TRUE;
    }
    const QNS_MATERIALPTR* mp = val->pMaterial;
    // Tested before the plain kind, so a type word with both bits is read as a standard-shader
    // descriptor.
    if (mp && mp->pMaterial && (mp->fType & QNF_MATTYPE_STDSHADER)) {
        const auto* m = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(mp->pMaterial);
        if (m->fFlag != qngPreMatFlag) qnPutMaterialFlagGL(val, m->fFlag);
        // Flags, colour and logic are compared separately, so two materials sharing a record
        // resend only what differs. A null record leaves both GL and the cache as the previous
        // meshset left them.
        if (m->pColor && reinterpret_cast<const void*>(m->pColor) != qngpPreMatColor)
            qnPutMaterialColorGL(GL_FRONT_AND_BACK, val, m->pColor);
        if (m->pLogic && m->pLogic != qngpPreMatLogic) qnPutMaterialLogicGL(val, m->pLogic);
        // Textures have no cache of their own and are set at each change of material.
        if (flag & QNF_DRAWOBJ_NO_TEXTURE) qnPutDisableTexturesGL();
        else qnPutMaterialStdShaderTexturesGL(val, m->pTexDesc, m->nTex);
    } else if (mp && mp->pMaterial && (mp->fType & QNF_MATTYPE_MATERIAL)) {
        const auto* m = static_cast<const QNS_MATERIAL_DESC*>(mp->pMaterial);
        if (m->fFlag != qngPreMatFlag) qnPutMaterialFlagGL(val, m->fFlag);
        if (m->pColor && m->pColor != qngpPreMatColor) {
            const auto* front = reinterpret_cast<const QNS_MATERIAL_STDSHADER_COLOR*>(m->pColor);
            // Separate back colours need both the flag bit and a record; otherwise the front
            // record serves both faces.
            if ((m->fFlag & 0x10) && m->pBackColor) {
                qnPutMaterialColorGL(GL_FRONT, val, front);
                qnPutMaterialColorGL(GL_BACK, val,
                                     reinterpret_cast<const QNS_MATERIAL_STDSHADER_COLOR*>(m->pBackColor));
            } else {
                qnPutMaterialColorGL(GL_FRONT_AND_BACK, val, front);
            }
        }
        if (m->pLogic && m->pLogic != qngpPreMatLogic) qnPutMaterialLogicGL(val, m->pLogic);
        if (flag & QNF_DRAWOBJ_NO_TEXTURE) qnPutDisableTexturesGL();
        else qnPutMaterialTexturesGL(val, m->pTexDesc, m->nTex);
    }
    // Comes last, after the textures, and runs even when the meshset has no material or one of
    // neither kind.
    qnBindShaderGL(val);
    return QNE_TRUE;
}
