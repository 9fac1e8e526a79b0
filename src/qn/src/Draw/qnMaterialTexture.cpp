// Material textures: the kind mask, the two texture loops (fixed-function and
// standard-shader) on consecutive units, shadow maps and user samplers.
// Fixed-function unit state (texture matrix, generation) is only touched on
// units the driver gives it to; binding works on every sampler unit.
#include "Draw/qnMaterial_local.h"
#include "GL/qnGL.h"
#include "PxNumber.h"

// Turns a material's texture descriptors into GL state. Each loop filters descriptors by the kinds
// the draw flag allows and hands the survivors to a per-texture function, which binds the texture,
// builds the unit's texture matrix and sends the sampling parameters. Shadow maps and user
// samplers then continue on the units that follow. Global control records, switched on by draw
// flag bits, can override offsets, LOD bias and the environment matrix. Code that changes a
// texture matrix puts the matrix mode back to model-view before returning.
const QNF_TEXTURETYPE qngTextureTypeBit[QNE_TEXTURETYPE_MAX] = {
    0x1, 0x2, 0x4, 0x80, 0x100, 0x8, 0x200, 0x800, 0x10, 0x20, 0x40,
    0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x400,
};

// The position found is the index of the per-kind offset and LOD bias controls, so the table order
// must match those arrays. The match is exact: kind bit 0x80 gives 3, while no kind bit or several
// give -1.
Sint32 qnGetTextureTypeIndex(QNF_TEXTURETYPE type)
{
    const Uint32 k = type & QNF_TEXTURETYPE_KIND_MASK;
    for (Sint32 i = 0; i < QNE_TEXTURETYPE_MAX; ++i)
        if (qngTextureTypeBit[i] == k) return i;
    return -1;
}

QNF_TEXTURETYPE qnGetTextureMask(QNF_DRAWOBJ flag)
{
    // Kinds removed by high bits 10 to 25, in bit order.
    static const QNF_TEXTURETYPE kExcluded[16] = {0x1,    0x8,    0x200,   0x400,   0x800,   0x10,
                                                   0x20,   0x40,   0x1000,  0x2000,  0x4000,  0x8000,
                                                   0x10000, 0x20000, 0x40000, 0x80000};
    // Bit i of the shifted field removes kExcluded[i], so a field of 0x5 drops kinds 0x1 and
    // 0x200. Kinds 0x2, 0x4, 0x80 and 0x100 are not in the list and cannot be excluded this way.
    const Uint32 bits = Uint32(flag >> QNF_DRAWOBJ_TEXEXCLUDE_SHIFT) & 0xFFFF;
    QNF_TEXTURETYPE mask = QNF_TEXTURETYPE_KIND_MASK;
    for (int i = 0; i < 16; ++i)
        if (bits & (1u << i)) mask &= ~kExcluded[i];
    return mask;
}

void qnPutDisableTexturesGL()
{
    // Unit 0 keeps its coordinate array. The loop stops at the first unit without coordinates,
    // which relies on such units being numbered without gaps.
    for (Sint32 u = 1; u <= 3; ++u) {
        if (!qnHasCoordUnit(u)) break;
        glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The client unit is selected state, so it goes back to 0 for later array calls.
    glClientActiveTexture(GL_TEXTURE0);
}

namespace {
// Texture matrix of the active unit; the matrix mode is left at model-view.
void BeginTexMatrix()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
}
void EndTexMatrix() { glMatrixMode(GL_MODELVIEW); }

// A direct texture record takes precedence; the index, which is what a pattern motion animates,
// counts only when there is none.
void SelectTexture(QNE_TEXSLOT slot, const QNS_TEXINFO* info, Sint32 idx)
{
    if (info) qnSetTexInfo(slot, info);
    else qnSetTextureNum(slot, idx);
}

// A model file's levels and LODs as GL takes them: levels from 0 (GL refuses
// less), LODs within GL's own defaults of -1000 and 1000 (GL keeps a NaN,
// which leaves sampling undefined); a NaN gives the default.
constexpr Float kLodLimit = 1000.0f;

// The texture names GL takes (qnGLNameIn); a file's other values are not sent.
bool IsWrap(Sint32 v)
{
    // Negative values are rejected before the cast, which would otherwise turn them into large
    // unsigned names.
    return v >= 0 && qnGLNameIn(Uint32(v), {GL_CLAMP, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRRORED_REPEAT});
}
bool IsMagFilter(Uint32 v) { return v == GL_NEAREST || v == GL_LINEAR; }
bool IsMinFilter(Uint32 v)
{
    // Minification accepts the two plain filters as well as the four mipmap ones; magnification
    // has no mipmap forms.
    return IsMagFilter(v) || qnGLNameIn(v, {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                            GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR});
}
bool IsEnvMode(Sint32 v)
{
    return v >= 0 && qnGLNameIn(Uint32(v), {GL_MODULATE, GL_DECAL, GL_BLEND, GL_REPLACE, GL_ADD, GL_COMBINE});
}
// Combiner values by their place in the record: the two functions, then
// sources and operands.
bool IsCombineValue(int place, Uint32 v)
{
    // Places follow the order of kName and v in qnPutMaterialTextureOneGL, so the three must
    // change together.
    switch (place) {
    case 0:
        return qnGLNameIn(v, {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_INTERPOLATE, GL_SUBTRACT,
                              GL_DOT3_RGB, GL_DOT3_RGBA});
    // The alpha function takes the same list as RGB without the two dot-product modes.
    case 7: return qnGLNameIn(v, {GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_INTERPOLATE, GL_SUBTRACT});
    // These are the sources. Besides the fixed names, a source may be a particular unit's texture,
    // limited to units that exist: with 4 coordinate units, GL_TEXTURE0 to GL_TEXTURE3 pass.
    case 1: case 3: case 5: case 8: case 10: case 12:
        return qnGLNameIn(v, {GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR, GL_PREVIOUS}) ||
               (v >= GL_TEXTURE0 && v < GL_TEXTURE0 + Uint32(qngGLCaps.textureCoordUnits));
    case 2: case 4: case 6:
        return qnGLNameIn(v, {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // The alpha operands (places 9, 11 and 13) may read alpha only, so colour operands are
    // refused.
    default: return v == GL_SRC_ALPHA || v == GL_ONE_MINUS_SRC_ALPHA;
    }
}

// Sets parameters of the texture bound on the active unit. GL keeps them with the texture object
// and not the unit, so the bind must come first, and a null record leaves what the texture already
// had.
void PutWrapFilterLOD(Sint32 wrapS, Sint32 wrapT, const QNS_RGBA* border, const QNS_TEXTURE_FILTERMODE* filter,
                      const QNS_TEXTURE_LOD_PARAM* lod)
{
    if (IsWrap(wrapS)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    if (IsWrap(wrapT)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    if (border) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &border->r);
    if (filter) {
        if (IsMagFilter(filter->MagFilter)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter->MagFilter);
        if (IsMinFilter(filter->MinFilter)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter->MinFilter);
        if (qngGLCaps.EXT_texture_filter_anisotropic) {
            // Limited to between 1, which means no anisotropy, and the driver's maximum.
            const Float a = PxClampFinite(filter->Anisotropy, 1.0f, qngGLCaps.maxAnisotropy, 1.0f);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
        }
    }
    if (lod) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, lod->BaseLevel < 0 ? 0 : lod->BaseLevel);
        // 1000 is GL's initial maximum level, so that value is not sent.
        if (lod->MaxLevel != 1000)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lod->MaxLevel < 0 ? 0 : lod->MaxLevel);
        // The fallbacks are the open ends of the range, -1000 for the minimum and 1000 for the
        // maximum, so an unusable number restricts nothing.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, PxClampFinite(lod->MinLOD, -kLodLimit, kLodLimit, -kLodLimit));
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, PxClampFinite(lod->MaxLOD, -kLodLimit, kLodLimit, kLodLimit));
    }
}

void PutLODBias(Float bias)
{
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, PxClampFinite(bias, -kLodLimit, kLodLimit, 0.0f));
}

// One mode serves both axes, each combined separately with its stored value.
QNS_TEXCOORD ApplyOffsetCtrl(const QNS_MATCTRL_TEXOFFSET& c, QNS_TEXCOORD stored)
{
    return {qnApplyCtrl(c.mode, stored.u, c.offset.u), qnApplyCtrl(c.mode, stored.v, c.offset.v)};
}

// Shadow maps after the material's textures, then user samplers; false when
// the unit limit was reached.
void PutShadowMapsAndSamplers(const QNS_DRAWCALLBACK_VAL* val, Sint32 slot)
{
    const Sint32 limit = qnTexUnitLimit();
    // Two flag bits select the count: 1 gives one map, 2 gives two, and both 0 and 3 give none.
    const Uint32 nShadow = Uint32(val->DrawFlag >> 29) & 3;
    const Sint32 shadows = nShadow == 1 ? 1 : nShadow == 2 ? 2 : 0;
    for (Sint32 i = 0; i < shadows; ++i) {
        // At the limit the remaining shadow maps and all user samplers are left out.
        if (slot >= limit) return;
        qnPutMaterialTextureShadowMap(QNE_TEXSLOT(slot++), val, QNE_SHADOWMAP(i));
    }
    static const GLenum kTarget[QNE_USER_SAMPLER_MAX] = {GL_TEXTURE_2D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                                          GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP};
    for (Sint32 i = 0; i < QNE_USER_SAMPLER_MAX; ++i) {
        // A disabled sampler takes no unit, so unit numbers depend on what came before. With two
        // textures, one shadow map and samplers 0 and 2 on, the map gets unit 2 and the samplers
        // units 3 and 4.
        if (!((val->DrawFlag >> (QNF_DRAWOBJ_USERSAMPLER_SHIFT + i)) & 1)) continue;
        if (slot >= limit) return;
        glActiveTexture(GL_TEXTURE0 + GLenum(slot++));
        glBindTexture(kTarget[i], qngMatCtrlUserSamplerTexName[i].texname);
    }
}
}  // namespace

void qnPutMaterialTextureShadowMap(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* /*val*/, QNE_SHADOWMAP idx)
{
    // Both the unit and the map index are checked before either is used, as the index goes
    // straight into a global array.
    if (slot < 0 || slot >= qnTexUnitLimit() || idx < 0 || idx >= QNE_SHADOWMAP_MAX) return;
    const QNS_MATCTRL_SHADOWMAP& s = qngMatCtrlShadowMap[idx];
    glActiveTexture(GL_TEXTURE0 + GLenum(slot));
    glBindTexture(GL_TEXTURE_2D, s.texname);
    // Units beyond the coordinate units have no texture matrix, so there the map is bound without
    // one.
    if (!qnHasCoordUnit(slot)) return;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(s.mtx.m);
    EndTexMatrix();
}

void qnPutMaterialTexturesGL(const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_TEXMAP_DESC* texdesc, Sint32 num)
{
    const QNF_TEXTURETYPE mask = qnGetTextureMask(val->DrawFlag);
    const Sint32 limit = qnTexUnitLimit();
    Sint32 slot = 0;
    // A null descriptor list skips the loop but still lets shadow maps and samplers be bound.
    for (Sint32 i = 0; i < num && texdesc; ++i) {
        // A filtered texture does not advance slot, so units stay consecutive and slot can be
        // lower than i.
        if (!(texdesc[i].fType & mask)) continue;
        qnPutMaterialTextureOneGL(QNE_TEXSLOT(slot), val, &texdesc[i]);
        // When the material's textures use up the units, shadow maps and user samplers are
        // skipped.
        if (++slot >= limit) return;
    }
    PutShadowMapsAndSamplers(val, slot);
}

void qnPutMaterialStdShaderTexturesGL(const QNS_DRAWCALLBACK_VAL* val,
                                      const QNS_MATERIAL_STDSHADER_TEXMAP_DESC* texdesc, Sint32 num)
{
    const QNF_TEXTURETYPE mask = qnGetTextureMask(val->DrawFlag);
    const Sint32 limit = qnTexUnitLimit();
    Sint32 slot = 0;
    // Same walk as the fixed-function loop, including the early return at the unit limit; a change
    // to the numbering belongs in both.
    for (Sint32 i = 0; i < num && texdesc; ++i) {
        if (!(texdesc[i].fType & mask)) continue;
        qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT(slot), val, &texdesc[i]);
        if (++slot >= limit) return;
    }
    PutShadowMapsAndSamplers(val, slot);
}

void qnPutMaterialTextureOneGL(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* val, const QNS_MATERIAL_TEXMAP_DESC* t)
{
    if (slot < 0 || slot >= qnTexUnitLimit()) return;
    const QNF_DRAWOBJ flag = val->DrawFlag;
    SelectTexture(slot, t->pTexInfo, t->iTexIdx);
    if (qnHasCoordUnit(slot)) {
        BeginTexMatrix();
        QNS_TEXCOORD off = {0.0f, 0.0f};
        // The no-offset flag makes the stored offset zero, and a control, if enabled, then works
        // from that zero.
        const QNS_TEXCOORD stored = (t->fType & QNF_TEXMAPTYPE_NO_OFFSET) ? QNS_TEXCOORD{0.0f, 0.0f} : t->Offset;
        // The control is picked by unit, not by descriptor position, so excluding an earlier
        // texture shifts which control applies.
        if ((flag & QNF_DRAWOBJ_CTRL_TEXOFFSET) && slot < QNE_TEXSLOT_MAX)
            off = ApplyOffsetCtrl(qngMatCtrlTexOffset[slot], stored);
        else
            off = stored;
        // GL applies the last multiplied matrix first, so coordinates are scaled and then shifted:
        // 0.5 with scale 2 and offset 0.25 gives 1.25.
        glTranslatef(off.u, off.v, 0.0f);
        if (t->fType & QNF_TEXMAPTYPE_SCALE) glScalef(t->Scale.u, t->Scale.v, 1.0f);

        switch (t->fType & QNF_TEXMAPTYPE_COORD_MASK) {
        case 0x100:
        case 0x200:
        case 0x400:
        case 0x800:
            // Generation stays enabled on a unit until turned off, so one left on by an
            // environment texture would replace the coordinates here.
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            glDisable(GL_TEXTURE_GEN_Q);
            break;
        case QNF_TEXMAPTYPE_ENVIRONMENT: {
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            const QNS_MATCTRL_ENVTEXMATRIX& c = qngMatCtrlEnvTexMtx;
            // Position mode puts the control matrix into the eye planes instead of the texture
            // matrix, so no matrix is multiplied in this branch.
            if ((flag & QNF_DRAWOBJ_CTRL_ENVTEXMTX) && c.texcoordsrc == QNE_MATCTRL_TEXCOORDSRC_POSITION) {
                glEnable(GL_TEXTURE_GEN_Q);
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                const Float* m = c.texmtx.m;
                // Matrices are stored by column, so elements 0, 4, 8 and 12 form the first row.
                // Its product with the eye position gives S; the next row gives T.
                const GLfloat s[4] = {m[0], m[4], m[8], m[12]};
                const GLfloat tt[4] = {m[1], m[5], m[9], m[13]};
                // This plane yields the position's w, so Q is 1 for an ordinary eye position and
                // the division by Q changes nothing.
                const GLfloat q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                // Eye planes are taken through the current model-view matrix.
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                // With identity loaded the planes are stored unchanged and act directly on
                // eye-space positions. The push and pop keep the caller's model-view matrix.
                glLoadIdentity();
                glTexGenfv(GL_S, GL_EYE_PLANE, s);
                glTexGenfv(GL_T, GL_EYE_PLANE, tt);
                glTexGenfv(GL_Q, GL_EYE_PLANE, q);
                glPopMatrix();
                glMatrixMode(GL_TEXTURE);
            } else {
                glDisable(GL_TEXTURE_GEN_Q);
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                if (flag & QNF_DRAWOBJ_CTRL_ENVTEXMTX) glMultMatrixf(c.texmtx.m);
                // Multiplied last and so applied first: sphere-map coordinates go through this
                // matrix, then the control matrix, then scale and offset.
                glMultMatrixf(qngEnvMtx.m);
            }
            break;
        }
        default: break;
        }
        EndTexMatrix();
        if (IsEnvMode(t->EnvMode)) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, t->EnvMode);
        if (const QNS_TEXTURE_COMBINE* c = t->pCombine) {
            static const GLenum kName[14] = {GL_COMBINE_RGB,   GL_SOURCE0_RGB,   GL_OPERAND0_RGB,   GL_SOURCE1_RGB,
                                             GL_OPERAND1_RGB,  GL_SOURCE2_RGB,   GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
                                             GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA, GL_SOURCE1_ALPHA, GL_OPERAND1_ALPHA,
                                             GL_SOURCE2_ALPHA, GL_OPERAND2_ALPHA};
            const Uint16 v[14] = {c->CombineRGB,   c->Source0RGB,    c->Operand0RGB,   c->Source1RGB,
                                  c->Operand1RGB,  c->Source2RGB,    c->Operand2RGB,   c->CombineAlpha,
                                  c->Source0Alpha, c->Operand0Alpha, c->Source1Alpha, c->Operand1Alpha,
                                  c->Source2Alpha, c->Operand2Alpha};
            // Each value is checked for its own place; a refused one is not sent and the unit
            // keeps its earlier setting for that name.
            for (int i = 0; i < 14; ++i)
                if (IsCombineValue(i, v[i])) glTexEnvi(GL_TEXTURE_ENV, kName[i], v[i]);
        }
        // This is the constant colour that combiners and blend mode read, and where an animated
        // blend value reaches GL.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &t->EnvColor.r);
    }
    // Runs even on units without coordinates, because sampling parameters belong to the texture.
    PutWrapFilterLOD(t->WrapS, t->WrapT, t->pBorderColor, t->pFilterMode, t->pLODParam);
    if (t->pLODParam) PutLODBias(t->pLODParam->LODBias);
}

void qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT slot, const QNS_DRAWCALLBACK_VAL* val,
                                        const QNS_MATERIAL_STDSHADER_TEXMAP_DESC* t)
{
    if (slot < 0 || slot >= qnTexUnitLimit()) return;
    const QNF_DRAWOBJ flag = val->DrawFlag;
    SelectTexture(slot, t->pTexInfo, t->iTexIdx);
    // The table search is needed just for the per-kind controls, so it is skipped when neither is
    // on; -1 then means no kind.
    const Sint32 kind = (flag & (QNF_DRAWOBJ_CTRL_TEXOFFSET | QNF_DRAWOBJ_CTRL_LODBIAS))
                            ? qnGetTextureTypeIndex(t->fType) : -1;
    if (qnHasCoordUnit(slot)) {
        BeginTexMatrix();
        // Dual-paraboloid textures keep the identity matrix: no offset, scale or environment
        // matrix is applied.
        if ((t->fType & QNF_TEXTURETYPE_KIND_MASK) != QNF_TEXTURETYPE_DUALPARABOLOID) {
            const bool useStored = !(t->fType & QNF_TEXTURETYPE_NO_OFFSET);
            const QNS_TEXCOORD stored = useStored ? t->Offset : QNS_TEXCOORD{0.0f, 0.0f};
            QNS_TEXCOORD off = stored;
            bool apply = useStored;
            if (flag & QNF_DRAWOBJ_CTRL_TEXOFFSET) {
                // With the control on, the decision starts afresh: a valid per-kind control wins,
                // then a valid one for the unit, then the stored offset.
                apply = false;
                if (kind >= 0) {
                    const QNS_MATCTRL_TEXOFFSET& kc = qngMatCtrlTexOffsetGL[kind];
                    // A mode outside this range counts as no control set for the kind, which lets
                    // the unit's control have its turn.
                    if (kc.mode >= QNE_MATCTRLMODE_REPLACE && kc.mode <= QNE_MATCTRLMODE_MODULATE) {
                        // The control works from the descriptor's offset itself, even when the
                        // no-offset flag is set.
                        off = ApplyOffsetCtrl(kc, t->Offset);
                        apply = true;
                    } else if (slot < QNE_TEXSLOT_MAX && qngMatCtrlTexOffset[slot].mode >= QNE_MATCTRLMODE_REPLACE &&
                               qngMatCtrlTexOffset[slot].mode <= QNE_MATCTRLMODE_MODULATE) {
                        off = ApplyOffsetCtrl(qngMatCtrlTexOffset[slot], t->Offset);
                        apply = true;
                    } else {
                        off = stored;
                        apply = useStored;
                    }
                }
            }
            if (apply) glTranslatef(off.u, off.v, 0.0f);
            if (t->fType & QNF_TEXTURETYPE_SCALE) glScalef(t->Scale.u, t->Scale.v, 1.0f);
            // Both special coordinate values take the control matrix, but only -1 also takes
            // qngEnvMtx, which is applied to the coordinates first.
            if (t->TexCoord == -2 || t->TexCoord == -1) {
                if (flag & QNF_DRAWOBJ_CTRL_ENVTEXMTX) glMultMatrixf(qngMatCtrlEnvTexMtx.texmtx.m);
                if (t->TexCoord == -1) glMultMatrixf(qngEnvMtx.m);
            }
        }
        EndTexMatrix();
    }
    PutWrapFilterLOD(t->WrapS, t->WrapT, t->pBorderColor, t->pFilterMode, t->pLODParam);
    // A texture without an LOD record starts from a bias of 0, which the per-kind control can
    // still change.
    Float bias = t->pLODParam ? t->pLODParam->LODBias : 0.0f;
    if ((flag & QNF_DRAWOBJ_CTRL_LODBIAS) && kind >= 0)
        bias = qnApplyCtrl(qngMatCtrlTexLodBias[kind].mode, bias, qngMatCtrlTexLodBias[kind].bias);
    // Sent even when it is 0: the bias belongs to the unit, so one set for an earlier texture
    // would otherwise remain in force.
    PutLODBias(bias);
}
