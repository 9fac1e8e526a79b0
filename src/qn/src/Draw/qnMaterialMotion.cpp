// Material motion objects: what is copied, restoring and the channels.
#include "Draw/qnMaterialMotion.h"

#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterial.h"

#include <cmath>
#include <cstring>

namespace {
// Builds and updates a private copy of an object so a motion can change material values without
// writing to the source. Build runs twice over the same layout code: once with no buffer to count
// bytes, once to fill it. For each frame, qnCalcMaterialMotion first puts the source values back
// into the copied parts, then Apply writes each channel's interpolated value over them. Whether a
// part was copied is not stored anywhere; it is read from whether the copy's pointer differs from
// the source's. The order is therefore size, init, calc, draw, with the same source object
// throughout.
constexpr Uint32 kColourChannels = 0x1FFE00;
constexpr Uint32 kTextureChannels = 0x1E00000;

// The low five bits of fType hold the motion type; the bits above them do not affect the test. A
// null motion gives false.
bool IsMaterialMotion(const QNS_MOTION* m) { return m && (m->fType & 0x1F) == QNF_MOTIONTYPE_MATERIAL; }
// The low byte of fType is not part of the channel, so it is cleared before comparing with
// QNF_MATMOT values.
Uint32 Channel(const QNS_SUBMOTION& s) { return s.fType & ~0xFFu; }

// Channel bits a motion gives material m (all of them without a motion).
Uint32 ChannelsOf(const QNS_MOTION* mot, Sint32 m)
{
    // Without a motion every part is copied, so the buffer can later be driven by whichever
    // material motion is passed in.
    if (!mot) return kColourChannels | kTextureChannels | QNF_MATMOT_USER;
    // A motion of another type claims no channels, so Build copies just the object and its
    // material table.
    if (!IsMaterialMotion(mot)) return 0;
    Uint32 c = 0;
    // Several submotions may drive one material, so their bits are gathered. Diffuse red (0x200)
    // and offset U (0x800000) together give 0x800200.
    for (Sint32 i = 0; i < mot->nSubmotion; ++i)
        if (qnMaterialMotionId0(&mot->pSubmotion[i]) == m) c |= Channel(mot->pSubmotion[i]);
    return c;
}

// Which pieces of one material need a private copy: the descriptor, its colour record and its
// texture array.
struct Parts { bool desc, colour, textures; };
Parts PartsOf(Uint32 ch)
{
    // The descriptor holds the pointers to the colours and textures, so copying either forces a
    // copy of the descriptor too. A user channel alone (0x2000000) needs the descriptor and
    // nothing else.
    const bool colour = ch & kColourChannels, tex = ch & kTextureChannels;
    return {colour || tex || (ch & QNF_MATMOT_USER), colour, tex};
}

// Tells whether a submotion moves the offset of texture t in material m, on one axis or both.
bool OffsetAnimated(const QNS_MOTION* mot, Sint32 m, Sint32 t)
{
    // With no motion, no offset is known to be animated, so Build leaves the texture flags as the
    // source has them.
    if (!mot) return false;
    for (Sint32 i = 0; i < mot->nSubmotion; ++i) {
        const QNS_SUBMOTION& s = mot->pSubmotion[i];
        const Uint32 c = Channel(s);
        if (qnMaterialMotionId0(&s) == m && qnMaterialMotionId1(&s) == t &&
            (c == QNF_MATMOT_TEXTURE_OFFSET_U || c == QNF_MATMOT_TEXTURE_OFFSET_V || c == QNF_MATMOT_TEXTURE_OFFSET_UV))
            return true;
    }
    return false;
}

// Carves n items out of the buffer at the next multiple of 8; a used count of 20 becomes 24 first.
// The count advances in the same way with or without a base, which keeps the sizing pass and the
// filling pass in step.
template <class T> T* Take(Uint8* base, Uint64* used, Sint64 n)
{
    *used = (*used + 7) & ~Uint64(7);
    // Null comes back when merely counting and when n is zero or less, so callers must test the
    // result before writing.
    T* p = base && n > 0 ? reinterpret_cast<T*>(base + *used) : nullptr;
    *used += Uint64(n > 0 ? n : 0) * sizeof(T);
    return p;
}

// Lays the copy out (or counts it) at base.
Uint32 Build(Uint8* base, const QNS_OBJECT* obj, const QNS_MOTION* mot)
{
    Uint64 used = 0;
    // The object must be taken first: it lands at offset 0, which is why the buffer's address can
    // serve as the QNS_OBJECT pointer.
    auto* o = Take<QNS_OBJECT>(base, &used, 1);
    auto* table = Take<QNS_MATERIALPTR>(base, &used, obj->nMaterial);
    // This is a shallow copy. All pointers but the material table still lead into the source
    // object, which must outlive the copy.
    if (o) *o = *obj, o->pMatPtrList = table;
    for (Sint32 m = 0; m < obj->nMaterial; ++m) {
        const QNS_MATERIALPTR& src = obj->pMatPtrList[m];
        // Each entry starts out pointing at the source material. If nothing below replaces it,
        // that equality later marks the material as not copied.
        if (table) table[m] = src;
        const Parts p = PartsOf(ChannelsOf(mot, m));
        if (!p.desc || !src.pMaterial) continue;
        if (src.fType & QNF_MATTYPE_STDSHADER) {
            const auto* s = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(src.pMaterial);
            auto* d = Take<QNS_MATERIAL_STDSHADER_DESC>(base, &used, 1);
            // Every Take for this material must come before the test of d, otherwise the counting
            // pass would miss the colours and textures and the buffer would come out too small.
            auto* c = p.colour && s->pColor ? Take<QNS_MATERIAL_STDSHADER_COLOR>(base, &used, 1) : nullptr;
            auto* t = p.textures ? Take<QNS_MATERIAL_STDSHADER_TEXMAP_DESC>(base, &used, s->nTex) : nullptr;
            if (!d) continue;
            *d = *s;
            // Where no colour copy was made, d->pColor still points at the source's record after
            // the descriptor copy.
            if (c) *c = *s->pColor, d->pColor = c;
            if (t) {
                std::memcpy(static_cast<void*>(t), s->pTexDesc, sizeof(*t) * size_t(s->nTex));
                // An animated offset has no effect while the texture carries the no-offset flag,
                // because drawing then uses zero. The flag is cleared on the private copy, just
                // for textures whose offset is driven.
                for (Sint32 k = 0; k < s->nTex; ++k)
                    if (OffsetAnimated(mot, m, k)) t[k].fType &= ~QNF_TEXTURETYPE_NO_OFFSET;
                d->pTexDesc = t;
            }
            // The table exists here: d is non-null only with a buffer, and the loop runs only when
            // there are materials.
            table[m].pMaterial = d;
        } else if (src.fType & QNF_MATTYPE_MATERIAL) {
            // Same steps as the standard-shader branch, with this kind's own record types and its
            // own no-offset flag.
            const auto* s = static_cast<const QNS_MATERIAL_DESC*>(src.pMaterial);
            auto* d = Take<QNS_MATERIAL_DESC>(base, &used, 1);
            auto* c = p.colour && s->pColor ? Take<QNS_MATERIAL_COLOR>(base, &used, 1) : nullptr;
            auto* t = p.textures ? Take<QNS_MATERIAL_TEXMAP_DESC>(base, &used, s->nTex) : nullptr;
            if (!d) continue;
            *d = *s;
            if (c) *c = *s->pColor, d->pColor = c;
            if (t) {
                std::memcpy(static_cast<void*>(t), s->pTexDesc, sizeof(*t) * size_t(s->nTex));
                for (Sint32 k = 0; k < s->nTex; ++k)
                    if (OffsetAnimated(mot, m, k)) t[k].fType &= ~QNF_TEXMAPTYPE_NO_OFFSET;
                d->pTexDesc = t;
            }
            table[m].pMaterial = d;
        }
    }
    // The total is rounded up to a multiple of 8, like the individual pieces.
    return Uint32((used + 7) & ~Uint64(7));
}

// Maps the motion's frame into the submotion's own range. A zero result means there is no value at
// this frame, and the interpolators then leave their output untouched.
Sint32 MapFrame(const QNS_SUBMOTION* s, Float frame, Float* f)
{
    if (s->nKeyFrame <= 0 || !s->pKeyList) return 0;
    return qnCalcMotionFrame(f, s->fIPType, s->StartFrame, s->EndFrame, frame);
}
}  // namespace

// Pass the same object and motion here as to qnInitMaterialMotionObject, since the size depends on
// which channels the motion drives.
Uint32 qnCalcMaterialMotionObjectBufferSize(const QNS_OBJECT* obj, const QNS_MOTION* mmot)
{
    return Build(nullptr, obj, mmot);
}

// The buffer must hold the size counted above and start on an 8-byte boundary, because Take aligns
// offsets from its start and not addresses.
void qnInitMaterialMotionObject(QNS_OBJECT* mmobj, const QNS_OBJECT* obj, const QNS_MOTION* mmot)
{
    Build(reinterpret_cast<Uint8*>(mmobj), obj, mmot);
}

// ---- interpolators -----------------------------------------------------------
QNE_BOOL qnInterpolateFloat(Float* dst, const QNS_SUBMOTION* s, Float frame)
{
    Float f;
    if (!MapFrame(s, frame, &f)) return QNE_FALSE;
    // Single floats take four curve types. An unsupported type returns false without writing, so
    // the value restored from the source stays.
    switch (s->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierF1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineF1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    default: return QNE_FALSE;
    }
}

QNE_BOOL qnInterpolateFloat2(QNS_TEXCOORD* dst, const QNS_SUBMOTION* s, Float frame)
{
    Float f;
    if (!MapFrame(s, frame, &f)) return QNE_FALSE;
    // Pairs are evaluated with linear or constant keys; Bezier and spline types are refused.
    switch (s->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF2(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF2(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    default: return QNE_FALSE;
    }
}

QNE_BOOL qnInterpolateFloat3(QNS_VECTOR* dst, const QNS_SUBMOTION* s, Float frame)
{
    Float f;
    if (!MapFrame(s, frame, &f)) return QNE_FALSE;
    switch (s->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF3(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF3(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    default: return QNE_FALSE;
    }
}

QNE_BOOL qnInterpolateUint32(Uint32* dst, const QNS_SUBMOTION* s, Float frame)
{
    Float f;
    if (!MapFrame(s, frame, &f)) return QNE_FALSE;
    switch (s->fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearU1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantU1(s->pKeyList, s->nKeyFrame, f, dst); return QNE_TRUE;
    // The trigger evaluator decides itself whether there is a value at this frame, so its result
    // is passed on instead of a fixed true.
    case QNF_SMOTIPTYPE_TRIGGER: return qnInterpolateTriggerU1(s->pKeyList, s->nKeyFrame, f, dst);
    default: return QNE_FALSE;
    }
}

QNE_BOOL qnInterpolateSint32(Sint32* dst, const QNS_SUBMOTION* s, Float frame)
{
    Float f;
    if (!MapFrame(s, frame, &f)) return QNE_FALSE;
    // Signed integers carry texture indices, so keys are stepped and never blended into an index
    // between two textures.
    if ((s->fIPType & QNF_SMOTIPTYPE_MASK) != QNF_SMOTIPTYPE_CONSTANT) return QNE_FALSE;
    qnInterpolateConstantS32_1(s->pKeyList, s->nKeyFrame, f, dst);
    return QNE_TRUE;
}

// ---- evaluation --------------------------------------------------------------
namespace {
// The animated fields of either material kind.
struct Target {
    // A null pointer here means the copy does not own that colour record, and Apply then skips the
    // channel.
    QNS_RGBA* ambient = nullptr;
    QNS_RGBA* diffuse = nullptr;
    QNS_RGBA* specular = nullptr;
    Float*    shininess = nullptr;
    Float*    specularIntensity = nullptr;  // standard shader only
    Uint32*   user = nullptr;
    bool      std = false;
    // Stays 0 when the texture array is shared with the source, so Apply's range check rejects
    // every texture index.
    Sint32    nTex = 0;
};

// Works for both colour records, so it handles just the fields they share. SpecularIntensity
// exists in the standard-shader one and is restored by the caller.
template <class Col> void Restore(Col* d, const Col* s)
{
    d->Ambient = s->Ambient;
    d->Diffuse = s->Diffuse;
    d->Specular = s->Specular;
    d->Shininess = s->Shininess;
}

void Apply(const QNS_SUBMOTION& s, Float frame, Target& t, QNS_MATERIALPTR& mp)
{
    const Uint32 c = Channel(s);
    Float v;
    QNS_VECTOR v3;
    // Alpha is not touched by the three-component channels.
    auto rgb = [&](QNS_RGBA* col) {
        if (col && qnInterpolateFloat3(&v3, &s, frame)) col->r = v3.x, col->g = v3.y, col->b = v3.z;
    };
    auto one = [&](Float* at) {
        if (at && qnInterpolateFloat(&v, &s, frame)) *at = v;
    };
    switch (c) {
    case QNF_MATMOT_DIFFUSE_R: one(t.diffuse ? &t.diffuse->r : nullptr); return;
    case QNF_MATMOT_DIFFUSE_G: one(t.diffuse ? &t.diffuse->g : nullptr); return;
    case QNF_MATMOT_DIFFUSE_B: one(t.diffuse ? &t.diffuse->b : nullptr); return;
    case QNF_MATMOT_DIFFUSE_RGB: rgb(t.diffuse); return;
    case QNF_MATMOT_DIFFUSE_A: one(t.diffuse ? &t.diffuse->a : nullptr); return;
    case QNF_MATMOT_SPECULAR_R: one(t.specular ? &t.specular->r : nullptr); return;
    case QNF_MATMOT_SPECULAR_G: one(t.specular ? &t.specular->g : nullptr); return;
    case QNF_MATMOT_SPECULAR_B: one(t.specular ? &t.specular->b : nullptr); return;
    case QNF_MATMOT_SPECULAR_RGB: rgb(t.specular); return;
    case QNF_MATMOT_SPECULAR_LEVEL:
        if (!t.specular || !qnInterpolateFloat(&v, &s, frame)) return;
        // The standard shader has a separate intensity. The other kind scales the specular colour
        // itself: 0.8 at level 0.5 becomes 0.4. This does not build up over frames because the
        // colour is restored first, but a specular colour submotion later in the list overwrites
        // the scaled result.
        if (t.std) *t.specularIntensity = v;
        else t.specular->r *= v, t.specular->g *= v, t.specular->b *= v;
        return;
    case QNF_MATMOT_GLOSS:
        // Gloss is an exponent scale: 0 gives a shininess of 4, 0.5 gives 128 and 1 gives 4096.
        if (t.shininess && qnInterpolateFloat(&v, &s, frame)) *t.shininess = std::exp2(10.0f * v + 2.0f);
        return;
    case QNF_MATMOT_AMBIENT_R: one(t.ambient ? &t.ambient->r : nullptr); return;
    case QNF_MATMOT_AMBIENT_G: one(t.ambient ? &t.ambient->g : nullptr); return;
    case QNF_MATMOT_AMBIENT_B: one(t.ambient ? &t.ambient->b : nullptr); return;
    case QNF_MATMOT_AMBIENT_RGB: rgb(t.ambient); return;
    case QNF_MATMOT_USER: {
        Uint32 u;
        if (t.user && qnInterpolateUint32(&u, &s, frame)) *t.user = u;
        return;
    }
    default: break;
    }
    // Channels not handled above are tried as texture channels, where the second Id half picks the
    // texture. The range check also protects shared arrays, for which nTex is 0.
    const Sint32 k = qnMaterialMotionId1(&s);
    if (k < 0 || k >= t.nTex) return;
    if (t.std) {
        auto* d = static_cast<QNS_MATERIAL_STDSHADER_DESC*>(mp.pMaterial);
        QNS_MATERIAL_STDSHADER_TEXMAP_DESC& tx = d->pTexDesc[k];
        switch (c) {
        case QNF_MATMOT_TEXTURE_PATTERN: qnInterpolateSint32(&tx.iTexIdx, &s, frame); break;
        case QNF_MATMOT_TEXTURE_BLEND: qnInterpolateFloat(&tx.Blend, &s, frame); break;
        case QNF_MATMOT_TEXTURE_OFFSET_U: qnInterpolateFloat(&tx.Offset.u, &s, frame); break;
        case QNF_MATMOT_TEXTURE_OFFSET_V: qnInterpolateFloat(&tx.Offset.v, &s, frame); break;
        case QNF_MATMOT_TEXTURE_OFFSET_UV: qnInterpolateFloat2(&tx.Offset, &s, frame); break;
        default: break;
        }
    } else {
        auto* d = static_cast<QNS_MATERIAL_DESC*>(mp.pMaterial);
        QNS_MATERIAL_TEXMAP_DESC& tx = d->pTexDesc[k];
        switch (c) {
        case QNF_MATMOT_TEXTURE_PATTERN: qnInterpolateSint32(&tx.iTexIdx, &s, frame); break;
        case QNF_MATMOT_TEXTURE_BLEND:
            // This kind has no blend field; the value goes into the environment colour, which is
            // sent to GL as the unit's constant colour. Its alpha keeps the source value.
            if (qnInterpolateFloat(&v, &s, frame)) tx.EnvColor.r = tx.EnvColor.g = tx.EnvColor.b = v;
            break;
        case QNF_MATMOT_TEXTURE_OFFSET_U: qnInterpolateFloat(&tx.Offset.u, &s, frame); break;
        case QNF_MATMOT_TEXTURE_OFFSET_V: qnInterpolateFloat(&tx.Offset.v, &s, frame); break;
        case QNF_MATMOT_TEXTURE_OFFSET_UV: qnInterpolateFloat2(&tx.Offset, &s, frame); break;
        default: break;
        }
    }
}
}  // namespace

// Must agree with the interpolator that Apply uses for each channel. Accepting another curve type
// there means adding its key size here.
Sint32 qnGetMaterialMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType)
{
    const Uint32 kind = fIPType & QNF_SMOTIPTYPE_MASK;
    const bool lc = kind == QNF_SMOTIPTYPE_LINEAR || kind == QNF_SMOTIPTYPE_CONSTANT;
    switch (fType & ~0xFFu) {
    case QNF_MATMOT_DIFFUSE_RGB:
    case QNF_MATMOT_SPECULAR_RGB:
    case QNF_MATMOT_AMBIENT_RGB: return qnGetFloat3KeySize(fIPType);
    case QNF_MATMOT_USER: return lc || kind == QNF_SMOTIPTYPE_TRIGGER ? Sint32(sizeof(QNS_MOTION_KEY_UINT32)) : 0;
    case QNF_MATMOT_TEXTURE_PATTERN: return kind == QNF_SMOTIPTYPE_CONSTANT ? Sint32(sizeof(QNS_MOTION_KEY_SINT32)) : 0;
    case QNF_MATMOT_TEXTURE_OFFSET_UV: return lc ? Sint32(sizeof(QNS_MOTION_KEY_TEXCOORD)) : 0;
    default: return qnGetFloatKeySize(fIPType);
    }
}

void qnCalcMaterialMotion(QNS_OBJECT* mmobj, const QNS_OBJECT* obj, const QNS_MOTION* mmot, Float frame)
{
    // For any other motion the copy is left as it is, without even a restore.
    if (!IsMaterialMotion(mmot)) return;
    // Restore every copied part, then evaluate.
    Float f;
    // When the motion gives no frame, eval is false and the copied materials show their source
    // values.
    const bool eval = qnCalcMotionFrame(&f, mmot->fType, mmot->StartFrame, mmot->EndFrame, frame);
    for (Sint32 m = 0; m < obj->nMaterial; ++m) {
        QNS_MATERIALPTR& mp = mmobj->pMatPtrList[m];
        const QNS_MATERIALPTR& sp = obj->pMatPtrList[m];
        // Equal pointers mean Build left this entry shared, so writing through it would change the
        // source object.
        if (mp.pMaterial == sp.pMaterial || !mp.pMaterial) continue;  // not copied
        // The parts the copy owns, whatever motion it was made for: a part it
        // shares with the source is never written.
        Target t;
        if (sp.fType & QNF_MATTYPE_STDSHADER) {
            auto* d = static_cast<QNS_MATERIAL_STDSHADER_DESC*>(mp.pMaterial);
            const auto* s = static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(sp.pMaterial);
            // User sits in the descriptor itself, which is private whenever the material was
            // copied, so it needs no further ownership test.
            d->User = s->User;
            t.std = true;
            t.user = &d->User;
            t.nTex = d->pTexDesc && d->pTexDesc != s->pTexDesc ? d->nTex : 0;
            if (d->pColor && d->pColor != s->pColor) {
                Restore(d->pColor, s->pColor);
                d->pColor->SpecularIntensity = s->pColor->SpecularIntensity;
                t.ambient = &d->pColor->Ambient, t.diffuse = &d->pColor->Diffuse, t.specular = &d->pColor->Specular;
                t.shininess = &d->pColor->Shininess, t.specularIntensity = &d->pColor->SpecularIntensity;
            }
            // Fields are restored one by one on purpose: copying the whole record would bring back
            // the no-offset flag that Build cleared.
            for (Sint32 k = 0; k < t.nTex; ++k) {
                d->pTexDesc[k].iTexIdx = s->pTexDesc[k].iTexIdx;
                d->pTexDesc[k].Offset = s->pTexDesc[k].Offset;
                d->pTexDesc[k].Blend = s->pTexDesc[k].Blend;
            }
        } else {
            auto* d = static_cast<QNS_MATERIAL_DESC*>(mp.pMaterial);
            const auto* s = static_cast<const QNS_MATERIAL_DESC*>(sp.pMaterial);
            d->User = s->User;
            t.user = &d->User;
            t.nTex = d->pTexDesc && d->pTexDesc != s->pTexDesc ? d->nTex : 0;
            if (d->pColor && d->pColor != s->pColor) {
                Restore(d->pColor, s->pColor);
                t.ambient = &d->pColor->Ambient, t.diffuse = &d->pColor->Diffuse, t.specular = &d->pColor->Specular;
                t.shininess = &d->pColor->Shininess;
            }
            for (Sint32 k = 0; k < t.nTex; ++k) {
                d->pTexDesc[k].iTexIdx = s->pTexDesc[k].iTexIdx;
                d->pTexDesc[k].Offset = s->pTexDesc[k].Offset;
                // The blend channel overwrites EnvColor on this kind, so it is what has to be
                // restored in place of Blend.
                d->pTexDesc[k].EnvColor = s->pTexDesc[k].EnvColor;
            }
        }
        if (!eval) continue;
        // Submotions run in list order, so when two drive the same field the later one wins.
        for (Sint32 i = 0; i < mmot->nSubmotion; ++i)
            if (qnMaterialMotionId0(&mmot->pSubmotion[i]) == m) Apply(mmot->pSubmotion[i], f, t, mp);
    }
}

// The copy is a complete QNS_OBJECT, so the ordinary draw path takes it; the values drawn are
// those left by the last qnCalcMaterialMotion.
void qnDrawMaterialMotionObject(const QNS_OBJECT* mmobj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                                QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    qnDrawObject(mmobj, mtxpal, nodestatlist, subobjtype, flag);
}
