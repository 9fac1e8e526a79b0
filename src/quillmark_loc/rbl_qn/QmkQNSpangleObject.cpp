// The skinned model renderable.
// Sections: [construction] [resources] [queries] [draw] [material] [instances] [uv and uniforms]
#include "QmkQNSpangleObject.h"
#include "Deform/qnMorph.h"
#include "Draw/qnCopyObject.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnMaterialMotion.h"
#include "GL/qnGL.h"
#include "Math/qnMath.h"
#include "Matrix/qnMatrixPalette.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkPrimitive.h"
#include "QmkShaderSetting.h"
#include "Shader/qnShader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Poses a skinned model and draws it through the qn library, with optional node, morph and
// material motions, shadow passes, per-object overrides and instancing. Resources are attached
// first, the model ahead of material motions and morph targets because both build their objects
// from it. ServerDraw then goes from motion frames to node transforms, to a palette in model
// space, to one multiplied by the view, gathers the draw flags and makes the draw call. The pose
// buffers come from the model resource, so a pose lasts only until the next renderable of that
// resource draws. File-level state carries the material flags, the draw callback and the measure
// hook.
QmUint32          g_nMaterialFlag = 0;
// One callback and argument for all objects of the class; ServerDraw calls it after a single draw,
// not after an instanced one.
QmkObjectCallback QmkQNSpangleObject::m_pCallback = nullptr;
void*             QmkQNSpangleObject::m_pCallbackArg = nullptr;

namespace {

// Receives the measure of each single draw; null means nobody listens.
QmkObjectMeasureHook s_measureHook = nullptr;

// Flags whose GL state must be forced after each material is put, so any of them makes ServerDraw
// install UserMaterialCallBack.
constexpr QmUint32 kHookFlags = QMK_SPANGLE_FLAG_NO_DEPTH_TEST | QMK_SPANGLE_FLAG_ALPHA_MASK | QMK_SPANGLE_FLAG_NO_DEPTH_WRITE;
constexpr QNF_DRAWOBJ kDrawBase = 0x10000;
constexpr QNF_DRAWOBJ kDrawRigidFast = 0x200000000ull;
constexpr QNF_DRAWOBJ kFragLightBits = 0xF0000;
// Bit 58, for sampler slot 0; slot i uses this value shifted left by i, so slot 1 is bit 59.
constexpr QNF_DRAWOBJ kUserSamplerBit = 0x0400000000000000ull;
constexpr QmSint32 kLodBiasSlots = 20;

// Prints and returns; it does not stop the program, so AttachResource goes on to answer 0. The
// flush pushes the text out at once.
void NotImplemented()
{
    std::fputs("\x96\xA2\x8E\xC0\x91\x95" "Assertion failed.\n", stdout);
    std::fflush(stdout);
}

// Passes 1 and 2 share no bit (5 is 101, 2 is 010) and together make 7, so drawing both passes
// covers the same kinds as one default pass, without repeats.
QmUint32 KindMask(uint8_t TransType)
{
    switch (TransType) {
    case 1: return 5;
    case 2: return 2;
    default: return 7;
    }
}

}  // namespace

void QmkSetObjectMeasureHook(QmkObjectMeasureHook hook) { s_measureHook = hook; }

// ---- [construction] -------------------------------------------------------------

QmkQNSpangleObject::QmkQNSpangleObject()
    : m_ShadowDisable(0), m_ShadowEnable(0), m_ShadowSelfDisable(0), m_pModel(nullptr), m_pTexList(nullptr),
      m_pTexListAnimBuff(nullptr), m_pTexListAnime(nullptr), m_pTrsList(nullptr), m_pTrsList00(nullptr),
      m_pTrsList01(nullptr), m_pMtxList(nullptr), m_pMtxPalUnit(nullptr), m_pMtxPal(nullptr), m_pMtxPalWorld(nullptr),
      m_pNodeStat(nullptr), m_fMorphPallet(nullptr), m_pMorphObj(nullptr), m_pMorphTarget(nullptr),
      m_pNodeNameList(nullptr), m_pMorphObj_mallocf(0), m_fMorphPallet_mallocf(0), m_nMotionType(0), m_pMotion(nullptr),
      m_pMorphMotion(nullptr), m_pMatMotion(nullptr), m_pMatMotObj(nullptr), m_DrawFlags(0), m_UvOffset{},
      m_bUseUVSet(0), m_pOldMotion(nullptr), m_nMultiDrawNum(0), m_pMultiDrawMatirixPalObj(nullptr),
      m_pMultiDrawNodeStat(nullptr), m_pMultiDrawMatirix(nullptr), m_pQmkEssModel(nullptr), m_UserUniformNum(0),
      m_pUserUniform(nullptr), m_UserSampler{}, m_ShaderDrawUserProfile(0), m_Measure{}
{
    SetTag(QMK_TAG('Q', 'B', 'O', 'B'));
    QmkMatrixUnit(&m_Matrix);
    // The count is read once, here: the shader configuration must be final before any object is
    // constructed.
    m_UserUniformNum = qngShaderConfig.nUserUniform;
    if (m_UserUniformNum) {
        m_pUserUniform = static_cast<ObjectUserUniformElement*>(std::calloc(m_UserUniformNum, sizeof(ObjectUserUniformElement)));
        // A count of 0 after a failed allocation makes SetUserUniform refuse every id and
        // ServerDraw skip the uniforms, so neither needs a null check.
        if (!m_pUserUniform) m_UserUniformNum = 0;
        for (QmUint32 i = 0; i < m_UserUniformNum; ++i) m_pUserUniform[i].Vector.Set(0.0f, 0.0f, 0.0f, 0.0f);
    }
    SetDrawActionType(2);
    qnSetUpObjectMeasure(&m_Measure);
}

// Frees only what this object allocated. The morph object and palette can also be borrowed from
// the model resource, hence their ownership flags; the model, texture list and motions are left
// alone.
QmkQNSpangleObject::~QmkQNSpangleObject()
{
    if (m_pMorphObj_mallocf && m_pMorphObj) QmkHeapFree(m_pMorphObj);
    if (m_fMorphPallet_mallocf && m_fMorphPallet) QmkHeapFree(m_fMorphPallet);
    if (m_pMatMotObj) QmkHeapFree(m_pMatMotObj);
    if (m_pTexListAnimBuff) QmkHeapFree(m_pTexListAnimBuff);
    FreeMultiDraw();
    std::free(m_pUserUniform);
}

QmkSpangleBase* QmkQNSpangleObject::SetUp() { return new QmkQNSpangleObject(); }

void QmkQNSpangleObject::QmkObjectSetCallback(QmkObjectCallback pFunc, void* arg)
{
    // Static state: a new registration replaces the previous one for every object, and null turns
    // the callback off.
    m_pCallback = pFunc;
    m_pCallbackArg = arg;
}

// ---- [resources] ----------------------------------------------------------------

QmUint32 QmkQNSpangleObject::AttachResource(QmkEssenceBase* resource)
{
    // A null resource becomes tag 0 and ends in the refusal below instead of being dereferenced.
    const QmUint32 tag = resource ? resource->GetTag() : 0;
    switch (tag) {
    case QMK_TAG_QXOB: {
        auto* m = static_cast<QmkEssenceModel*>(resource);
        // The buffers below are borrowed, not copied. Renderables of the same resource write their
        // poses into the same arrays, so nothing may rely on their contents across draws.
        m_pQmkEssModel = m;
        m_pModel = m->m_pModel;
        m_pMorphTarget = m->m_pMorphTarget;
        m_pMtxPal = m->m_pMtxPal;
        m_pMtxPalUnit = m->m_pMtxPalUnit;
        m_pMtxPalWorld = m->m_pMtxPalWorld;
        m_pNodeStat = m->m_pNodeStat;
        m_pTrsList = m->m_pTrsList;
        m_pMtxList = m->m_pMtxList;
        m_pTrsList00 = m->m_pTrsList00;
        m_pTrsList01 = m->m_pTrsList01;
        m_pMorphObj = m->m_pMorphObj;
        m_fMorphPallet = m->m_fMorphPallet;
        m_pNodeNameList = m->m_pNodeNameList;
        if (m_pModel) qnCalcObjectMeasure(&m_Measure, nullptr, m_pModel, nullptr, nullptr, QNF_SUBOBJTYPE_ALL, 0);
        return 1;
    }
    case QMK_TAG_QXMO: return AttachMotion(static_cast<QmkEssenceMotion*>(resource));
    case QMK_TAG_QXMT: return AttachMorphTarget(static_cast<QmkEssenceMorphTarget*>(resource));
    case QMK_TAG_TEX: return AttachTexture(static_cast<QmkEssenceTextureBase*>(resource));
    default: break;
    }
    NotImplemented();
    return 0;
}

QmUint32 QmkQNSpangleObject::AttachMotion(QmkEssenceMotion* ess)
{
    m_nMotionType = ess->m_nMotionType;
    QNS_MOTION* mot = ess->m_pMotion;
    switch (m_nMotionType) {
    case QMK_MOTION_MORPH: m_pMorphMotion = mot; break;
    case QMK_MOTION_MATERIAL: m_pMatMotion = mot; break;
    case QMK_MOTION_NODE:
        // Attaching the current motion again changes nothing, so the motion to link from survives.
        // Attach A, then B, then C: the old motion is A, then A, then B. The first attach makes
        // old and current the same.
        if (mot != m_pMotion) {
            m_pOldMotion = m_pOldMotion ? m_pMotion : mot;
            m_pMotion = mot;
        }
        break;
    default: break;
    }
    // Built once, and only when the model is already there: a material motion attached before the
    // model gets no object, and ServerDraw then draws the plain model.
    if (m_nMotionType == QMK_MOTION_MATERIAL && !m_pMatMotObj && m_pModel && m_pMatMotion) {
        m_pMatMotObj = static_cast<QNS_OBJECT*>(QmkHeapAlloc(qnCalcMaterialMotionObjectBufferSize(m_pModel, m_pMatMotion)));
        if (m_pMatMotObj) {
            qnInitMaterialMotionObject(m_pMatMotObj, m_pModel, m_pMatMotion);
            QmkRegistObjectShaderProfilesGL(m_pMatMotObj);
            QmkBuildShaderIfSynch();
        }
    }
    return 1;
}

QmUint32 QmkQNSpangleObject::AttachMorphTarget(QmkEssenceMorphTarget* ess)
{
    // Answers 1 for "nothing to do" as well. A morph target that came with the model, or from an
    // earlier attach, stays in force.
    if (m_pMorphTarget || !m_pQmkEssModel || !ess->m_pMorphTarget) return 1;
    QmkEssenceModel* res = m_pQmkEssModel;
    if (!res->m_pModelSrc) return 1;  // a model of the caller's records has no file object to go back to
    // The copy stays alive: renderables of this resource read it until they follow.
    res->UseFileObject();
    // Taken again because UseFileObject changes the resource's model; the size and the morph
    // object below must be computed from the same model that is drawn.
    m_pModel = res->m_pModel;
    QmkRegistObjectShaderProfilesGL(m_pModel);
    m_pMorphTarget = ess->m_pMorphTarget;
    // A model the morph set-up refuses (0 bytes) keeps drawing as it is.
    const Uint32 bytes = qnCalcMorphObjectBufferSize(m_pModel, m_pMorphTarget, QMK_MORPH_CALC_FLAG);
    if (bytes == 0) {
        m_pMorphTarget = nullptr;
        return 1;
    }
    m_pMorphObj = static_cast<QNS_OBJECT*>(QmkHeapAlloc(bytes));
    m_fMorphPallet = m_pMorphTarget->nMorphTarget > 0
                         ? static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * size_t(m_pMorphTarget->nMorphTarget)))
                         : nullptr;
    // Ownership flags for the destructor. The first one also stops ServerDraw from taking the
    // model from the resource again, which keeps m_pModel the one this morph object was built
    // from.
    m_pMorphObj_mallocf = m_pMorphObj != nullptr;
    m_fMorphPallet_mallocf = m_fMorphPallet != nullptr;
    // Without the object the target is dropped, so ServerDraw skips the morph steps; a palette
    // that was allocated stays flagged and goes with the destructor.
    if (!m_pMorphObj) {
        m_pMorphTarget = nullptr;
        return 1;
    }
    // All weights start at zero, so the palette holds defined values before the first morph motion
    // is evaluated.
    if (m_fMorphPallet) std::memset(m_fMorphPallet, 0, sizeof(QmFloat32) * size_t(m_pMorphTarget->nMorphTarget));
    qnInitMorphObject(m_pMorphObj, m_pModel, m_pMorphTarget, QMK_MORPH_CALC_FLAG);
    QmkBuildShaderIfSynch();
    return 1;
}

QmUint32 QmkQNSpangleObject::AttachTexture(QmkEssenceTextureBase* ess)
{
    // The same list again keeps the private copy; a different one frees it, since its size depends
    // on the texture count.
    if (ess->m_pTexList == m_pTexList) return 1;
    m_pTexList = ess->m_pTexList;
    if (m_pTexListAnimBuff) QmkHeapFree(m_pTexListAnimBuff);
    m_pTexListAnimBuff = nullptr;
    m_pTexListAnime = nullptr;
    if (!m_pTexList) return 1;
    // A private list with as many entries as the attached one. ServerDraw can swap its first entry
    // without changing the list other objects use.
    m_pTexListAnimBuff = QmkHeapAlloc(qnEstimateTexlistSize(m_pTexList->nTex));
    if (m_pTexListAnimBuff) qnSetUpTexlist(&m_pTexListAnime, m_pTexList->nTex, m_pTexListAnimBuff);
    return 1;
}

// ---- [queries] ------------------------------------------------------------------

QmFloat32 QmkQNSpangleObject::GetDistanceToCamera(QmkCamera* camera)
{
    if (!camera) return 0.0f;
    QmVector eye, pos, d;
    camera->GetPosition(&eye);
    // Distance is taken to the object's origin, not to the model's centre.
    QmkMatrixGetTranslate(&pos, &_Matrix);
    QmkPointToVector(&d, &eye, &pos);
    return QmkVectorGetScalar(&d);
}

QmFloat32 QmkQNSpangleObject::GetZDistanceToCamera(QmkCamera* camera)
{
    if (!camera || !m_pModel) return 0.0f;
    // The centre goes from model to world to view space. The view looks along negative z, so
    // view.z of -12 gives depth 12, while +3, behind the camera, gives 0.
    QmVector c(m_pModel->Center.x, m_pModel->Center.y, m_pModel->Center.z), world, view;
    QmkMatrixCalcPoint(&world, &_Matrix, &c);
    world.w = 1.0f;
    QmkMatrixCalcPoint(&view, camera->GetMatrix(), &world);
    return view.z > 0.0f ? 0.0f : -view.z;
}

// A node it cannot give is the identity, as the base renderable's: callers
// multiply by the answer whatever it is.
QmUint32 QmkQNSpangleObject::GetNodeMatrix(QmMatrix* out, QmUint32 NodeNo)
{
    if (!out) return 0;
    // 0xFFFFFFFF is the "no such node" value that the name lookup passes on; a negative index cast
    // to unsigned is refused by the same range test.
    const bool known = m_pModel && NodeNo != 0xFFFFFFFFu && NodeNo < QmUint32(m_pModel->nNode);
    // Evaluated afresh instead of read from the shared pose buffers. With a node motion it is the
    // pose at the current frame, without the motion-link blend; otherwise it is the rest pose.
    const QNE_BOOL ok = !known ? QNE_FALSE
                        : m_pMotion ? qnCalcNodeMatrixMotion(out, m_pModel, Sint32(NodeNo), m_pMotion, GetMotionFrame(0), nullptr)
                                    : qnCalcNodeMatrix(out, m_pModel, Sint32(NodeNo), nullptr);
    if (ok) return 1;
    QmkMatrixUnit(out);
    return 0;
}

QmUint32 QmkQNSpangleObject::GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 NodeNo)
{
    QmMatrix node;
    // On failure out is left as it was, unlike GetNodeMatrix, which writes the identity.
    if (!out || !coordinate || !GetNodeMatrix(&node, QmUint32(NodeNo))) return 0;
    QmkMatrixMul(out, coordinate, &node);
    return 1;
}

QmUint32 QmkQNSpangleObject::GetNodeMatrix(QmMatrix* out, char* name)
{
    // No name list, a null name and an unknown name all end as -1, which becomes the unknown node:
    // identity and 0.
    const Sint32 i = m_pNodeNameList && name ? qnGetNodeIndex(m_pNodeNameList, name) : -1;
    return GetNodeMatrix(out, i < 0 ? 0xFFFFFFFFu : QmUint32(i));
}

QmUint32 QmkQNSpangleObject::GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, char* name)
{
    QmMatrix node;
    if (!out || !coordinate || !GetNodeMatrix(&node, name)) return 0;
    QmkMatrixMul(out, coordinate, &node);
    return 1;
}

// Gives only the translation of the node's own transform at Frame, with no rotation, scale or
// parents. The answer is 1 in every case, so a caller can't tell a missing motion from no
// movement, which both leave the identity.
QmUint32 QmkQNSpangleObject::GetCalculateMotionMoved(QmMatrix* out, QmUint32 NodeNo, QmFloat32 Frame)
{
    if (!out) return 1;
    QmkMatrixUnit(out);
    if (!m_pModel || !m_pMotion || NodeNo >= QmUint32(m_pModel->nNode)) return 1;
    QNS_TRS trs;
    if (qnCalcTRSMotion(&trs, m_pModel, Sint32(NodeNo), m_pMotion, Frame)) {
        out->m[12] = trs.Translation.x;
        out->m[13] = trs.Translation.y;
        out->m[14] = trs.Translation.z;
    }
    return 1;
}

QmUint32 QmkCordinateObject::GetNodeMatrix(QmMatrix* out, QmUint32 NodeNo)
{
    // Indices above 5000 are treated as unknown without looking at the local list: 5001 gives the
    // identity and 0, while 5000 still goes through the normal range test.
    if (NodeNo > 5000) return QmkQNSpangleObject::GetNodeMatrix(out, 0xFFFFFFFFu);
    // The object's own matrix list, when there is one, wins over evaluating the motion.
    if (m_pMtxListLocal && out && m_pModel && NodeNo < QmUint32(m_pModel->nNode)) {
        static_cast<QNS_MATRIX&>(*out) = m_pMtxListLocal[NodeNo];
        return 1;
    }
    return QmkQNSpangleObject::GetNodeMatrix(out, NodeNo);
}

// ---- [draw] ---------------------------------------------------------------------

void QmkQNSpangleObject::ServerDraw(uint8_t TransType)
{
    // A morph-target attach on another renderable turns the shared resource
    // back to its file object: follow it.
    if (m_pQmkEssModel && !m_pMorphObj_mallocf) m_pModel = m_pQmkEssModel->m_pModel;
    QmkEnv* env = QmkEnvGet();
    // Both palettes are needed even for a model without nodes, because the draw reads them; the
    // node arrays are required only when there are nodes to pose.
    if (!m_pModel || !env || !env->GetCurrentMatrix() || !m_pMtxPal || !m_pMtxPalUnit) return;
    const Sint32 nNode = m_pModel->nNode, nPal = m_pModel->nMtxPal;
    if (nNode > 0 && (!m_pNodeStat || !m_pTrsList || !m_pMtxList || !m_pTrsList00 || !m_pTrsList01)) return;
    const bool shadowPass = env->GetCurrentDrawShadowMapSwitch() != 0;
    // By default only objects with a node motion cast shadows, and m_ShadowDisable takes that
    // away. m_ShadowEnable makes any object cast, even if m_ShadowDisable is set too.
    const bool castsShadow = (m_pMotion && !m_ShadowDisable) || m_ShadowEnable;
    if (shadowPass && !castsShadow) return;

    m_DrawFlags = 0;
    // The two extra bits go with every pass, so pass 1 asks for 0x305 and pass 2 for 0x302.
    const QmUint32 kinds = KindMask(TransType) | 0x300;
    m_Matrix = _Matrix;
    QmMatrix viewObj;
    QmkMatrixMul(&viewObj, env->GetCurrentMatrix(), &m_Matrix);

    if (nNode > 0) {
        // Statuses are reset on each draw because the array is shared and may hold clipping
        // results of another renderable.
        qnSetUpNodeStatusList(m_pNodeStat, nNode, 0);
        if (!m_pMotion) {
            qnCalcTRSList(m_pTrsList, m_pModel);
        } else if (CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_MOTION_LINK) && m_pOldMotion) {
            // The new motion is sampled at its current frame and the old one is held at its last,
            // so EndFrame 60 gives 59. The old pose is passed to the link first and the new one
            // second.
            qnCalcTRSListMotion(m_pTrsList00, m_pModel, m_pMotion, GetMotionFrame(0));
            qnCalcTRSListMotion(m_pTrsList01, m_pModel, m_pOldMotion, m_pOldMotion->EndFrame - 1.0f);
            qnLinkMotion(m_pTrsList, m_pTrsList01, m_pTrsList00, nNode, GetMotionLinkRate());
        } else {
            qnCalcTRSListMotion(m_pTrsList, m_pModel, m_pMotion, GetMotionFrame(0));
        }
    }
    if (m_pMorphMotion && m_pMorphTarget && m_pMorphObj && m_fMorphPallet) {
        // Motion frame slots: 0 is the node motion, 1 the morph motion, 2 the material motion.
        qnCalcMorphMotion(m_fMorphPallet, m_pMorphTarget, m_pMorphMotion, GetMotionFrame(1));
        qnCalcMorphObject(m_pMorphObj, m_pModel, m_pMorphTarget, m_fMorphPallet, QMK_MORPH_CALC_FLAG);
    }
    if (m_pMatMotion && m_pMatMotObj) qnCalcMaterialMotion(m_pMatMotObj, m_pModel, m_pMatMotion, GetMotionFrame(2));
    if (nNode > 0) {
        // The unit palette is built without the view matrix, so DrawMultiDrawObject can reuse this
        // one pose for each instance.
        qnCalcMatrixListTRSList(m_pMtxList, m_pModel, m_pTrsList, nullptr);
        qnCalcMatrixPaletteMatrixList(m_pMtxPalUnit, m_pModel, m_pMtxList, nullptr);
    } else {
        // No nodes to pose: every palette slot is the model's own space.
        for (Sint32 i = 0; i < nPal; ++i) m_pMtxPalUnit[i] = qngUnitMatrix;
    }
    qnCalcMatrixPaletteMultiplyMatrix(m_pMtxPal, &viewObj, m_pMtxPalUnit, nPal);
    // Node clipping is evaluated only without a node motion; animated models keep the statuses
    // reset above.
    if (!m_pMotion && env->GetObjectClippingEnable() && nNode > 0)
        qnCalcNodeStatusListMatrixPalette(m_pNodeStat, m_pMtxPal, m_pModel, 0x11);

    const QmSint32 surface = GetTextureSurfaceNumber();
    // Surface 0 means the list as attached. With five textures, surface 3 puts texture 3 into
    // entry 0 and keeps entries 1 to 4; surface 5 is out of range and falls back to the plain
    // list.
    if (surface >= 1 && m_pTexList && m_pTexListAnime && surface < m_pTexList->nTex) {
        // All names are copied on each draw, so changes in the attached list since the last draw
        // are picked up.
        for (Sint32 i = 0; i < m_pTexList->nTex; ++i)
            m_pTexListAnime->pTexInfoList[i].TexName = m_pTexList->pTexInfoList[i].TexName;
        m_pTexListAnime->pTexInfoList[0].TexName = m_pTexList->pTexInfoList[surface].TexName;
        qnSetTextureList(m_pTexListAnime);
    } else {
        qnSetTextureList(m_pTexList);
    }

    const bool hook = CheckSpangleBaseFlag(kHookFlags) != 0;
    if (hook) {
        // The material callback is static and has no object to ask, so the flags travel through
        // this global until BackUserMaterialCallBack clears it.
        g_nMaterialFlag = _Flags;
        qnSetMaterialCallback(UserMaterialCallBack);
    } else {
        // The library's callback is global too: a hook left by an earlier object must not run for
        // this one.
        qnSetMaterialCallback(nullptr);
    }

    m_DrawFlags = kDrawBase;
    // Kept for draws of the model itself; a morph motion or a material-motion object rules it out.
    if ((m_pModel->fType & 0x10) && !m_pMorphMotion && !m_pMatMotObj) m_DrawFlags |= kDrawRigidFast;
    m_DrawFlags = (m_DrawFlags & ~kFragLightBits) | QmkFragLightGet();
    for (QmUint32 i = 0; i < QMK_OBJECT_USER_SAMPLERS; ++i) {
        // Texture name 0 marks an unused slot, so neither its flag nor its sampler control is set.
        if (!m_UserSampler[i]) continue;
        m_DrawFlags |= kUserSamplerBit << i;
        qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER(i), m_UserSampler[i]);
    }
    // Tested before the profile, shadow and LOD bits are added, so only bits set so far can match.
    // Returning here also comes before polygon offset is enabled, which leaves none to undo.
    if (env->GetHideUserSampleredObject() & m_DrawFlags) {
        // Nothing drawn: leave no hook behind for other drawers.
        if (hook) {
            qnSetMaterialCallback(nullptr);
            g_nMaterialFlag = 0;
        }
        return;
    }
    for (QmUint32 i = 0; i < m_UserUniformNum; ++i) {
        const ObjectUserUniformElement& u = m_pUserUniform[i];
        // Only uniforms the object has set are sent.
        if (u.bSetFlag) qnSetUserUniformGL(Sint32(i), u.Vector.x, u.Vector.y, u.Vector.z, u.Vector.w);
    }
    // An eight-bit profile field at bits 34 to 41. The cast must come before the shift, which
    // would not fit in 32 bits. Object and environment profiles are merged with OR: 0x01 and 0x04
    // give 0x05.
    m_DrawFlags |= QNF_DRAWOBJ(m_ShaderDrawUserProfile & 0xFF) << 34;
    m_DrawFlags |= QNF_DRAWOBJ(env->GetAddObjectProfile() & 0xFF) << 34;
    m_DrawFlags |= env->GetForceFaceCulling() & 0x60;
    if (shadowPass) {
        m_DrawFlags |= env->GetShadowDrawObjFlag() | 0x40;
        // Enabled for the shadow pass only; it must be switched off on both draw paths below.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(env->GetCurrentDrawShadowMapOffsetFactor(), env->GetCurrentDrawShadowMapOffsetUnits());
    } else if (!CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_NO_DEPTH_WRITE) && !m_ShadowSelfDisable) {
        // Only outside the shadow pass, and not for objects without depth writes or with
        // m_ShadowSelfDisable. Modes other than 1 and 2 add no bit.
        switch (env->GetCurrentMapShadowMapSwitch()) {
        case 1: m_DrawFlags |= 0x20000000; break;
        case 2: m_DrawFlags |= 0x40000000; break;
        default: break;
        }
    }
    const QmFloat32 bias = env->GetTexLodBias();
    // The bias is added to the material's own, so 0 would change nothing and the flag stays clear.
    if (bias != 0.0f) {
        m_DrawFlags |= 0x4000000;
        for (QmSint32 i = 0; i < kLodBiasSlots && i < QmSint32(QNE_TEXTURETYPE_MAX); ++i)
            qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_GL(i), QNE_MATCTRLMODE_ADD, bias);
    }
    // Runs after the flags are assembled and right before the draw, because it adds bits of its
    // own to m_DrawFlags.
    ControlMaterial();

    // Instances replace the single draw: the object itself is not drawn as well.
    if (m_pMultiDrawMatirixPalObj && m_pMultiDrawNodeStat) {
        DrawMultiDrawObject(kinds, m_DrawFlags);
    } else {
        // Remembers which object was really drawn, so the measure below describes that one. A
        // morph takes precedence over a material motion.
        const QNS_OBJECT* drawn = m_pModel;
        if (m_pMorphMotion && m_pMorphObj) {
            drawn = m_pMorphObj;
            qnDrawMorphObject(m_pMorphObj, m_pMtxPal, m_pNodeStat, kinds, m_DrawFlags);
        } else if (m_pMatMotion && m_pMatMotObj) {
            drawn = m_pMatMotObj;
            qnDrawMaterialMotionObject(m_pMatMotObj, m_pMtxPal, m_pNodeStat, kinds, m_DrawFlags);
        } else {
            qnDrawObject(m_pModel, m_pMtxPal, m_pNodeStat, kinds, m_DrawFlags);
        }
        QNS_OBJECT_MEASURE measure;
        qnSetUpObjectMeasure(&measure);
        qnCalcObjectMeasure(nullptr, &measure, drawn, m_pMtxPal, m_pNodeStat, kinds, m_DrawFlags);
        if (s_measureHook) s_measureHook(&measure);
        // Off before the callback, so that whatever it draws is not offset. The instanced path has
        // no callback and does this further down.
        if (shadowPass) glDisable(GL_POLYGON_OFFSET_FILL);
        if (m_pCallback) m_pCallback(this, m_pCallbackArg);
    }
    if (shadowPass && m_pMultiDrawMatirixPalObj && m_pMultiDrawNodeStat) glDisable(GL_POLYGON_OFFSET_FILL);
    // Needs g_nMaterialFlag still set, as it decides which GL states to put back.
    if (hook) BackUserMaterialCallBack();
    // The model's draw binds textures without the primitive drawer's cache knowing; this makes the
    // next primitive batch bind its own again.
    QmkPopCurrentTexParameter();
}

// ---- [material] -----------------------------------------------------------------

void QmkQNSpangleObject::ControlMaterial()
{
    // The offsets replace the materials' own, so the flag is set only while SetUV or AddUV is in
    // force.
    if (m_bUseUVSet) {
        m_DrawFlags |= 0x10000000;
        for (QmUint32 slot = 0; slot < QMK_OBJECT_UV_LAYERS && slot < QmUint32(QNE_TEXSLOT_MAX); ++slot)
            qnSetMaterialControlTextureOffset(QNE_TEXSLOT(slot), QNE_MATCTRLMODE_REPLACE, m_UvOffset[slot].u,
                                              m_UvOffset[slot].v);
    } else {
        m_DrawFlags &= ~QNF_DRAWOBJ(0x10000000);
    }
    // Colour and alpha have separate flag bits; diffuse and ambient both take the same colour.
    if (CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_MATERIAL_COLOR)) {
        const QmColorReal& c = _MaterialColor;
        m_DrawFlags |= 0x100000;
        qnSetMaterialControlDiffuse(QNE_MATCTRLMODE_REPLACE, c._r, c._g, c._b);
        qnSetMaterialControlAmbient(QNE_MATCTRLMODE_REPLACE, c._r, c._g, c._b);
        m_DrawFlags |= 0x800000;
        qnSetMaterialControlAlpha(QNE_MATCTRLMODE_REPLACE, c._a);
    }
    if (CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_BLEND_OVERRIDE)) {
        m_DrawFlags |= 0x2000000;
        switch (_BlendType) {
        case 4:
        case 6: qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND_ADD); break;
        case 5: qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND_SUBTRACT); break;
        default: qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND_ALPHA); break;
        }
    }
}

QNE_BOOL QmkQNSpangleObject::UserMaterialCallBack(QNS_DRAWCALLBACK_VAL* val)
{
    // The material goes first: the overrides below must be the last word on these GL states for
    // what is drawn next.
    const QNE_BOOL r = qnPutMaterialCore(val);
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_ALPHA_MASK) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_NO_DEPTH_TEST) glDisable(GL_DEPTH_TEST);
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_NO_DEPTH_WRITE) glDepthMask(GL_FALSE);
    return r;
}

// Turns the states back on instead of restoring saved values, so drawing code is expected to start
// with full colour writes, depth test and depth writes on. The callback stays installed, but with
// the flags at 0 it only puts the material.
void QmkQNSpangleObject::BackUserMaterialCallBack()
{
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_ALPHA_MASK) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_NO_DEPTH_TEST) glEnable(GL_DEPTH_TEST);
    if (g_nMaterialFlag & QMK_SPANGLE_FLAG_NO_DEPTH_WRITE) glDepthMask(GL_TRUE);
    g_nMaterialFlag = 0;
}

// ---- [instances] ----------------------------------------------------------------

QmUint32 QmkQNSpangleObject::InitMultiDrawObject(QmSint32 Num, QmMatrix* Matrix)
{
    // Existing instances are not replaced; FreeMultiDraw has to come first.
    if (m_pMultiDrawMatirixPalObj || Num < 1 || !Matrix || !m_pModel) return 0;
    const Sint32 nPal = m_pModel->nMtxPal, nNode = m_pModel->nNode;
    m_pMultiDrawMatirixPalObj = static_cast<QNS_MATRIX**>(QmkHeapAlloc(sizeof(QNS_MATRIX*) * size_t(Num)));
    m_pMultiDrawNodeStat = static_cast<QNF_NODESTATUS**>(QmkHeapAlloc(sizeof(QNF_NODESTATUS*) * size_t(Num)));
    if (!m_pMultiDrawMatirixPalObj || !m_pMultiDrawNodeStat) {
        // m_nMultiDrawNum is still 0 here, so only the outer arrays are freed and their unset
        // entries are not read.
        FreeMultiDraw();
        return 0;
    }
    // Cleared before the count is set, so a failure part way can free by count: if entry 3 of 10
    // fails, the later ones are null and skipped.
    std::memset(m_pMultiDrawMatirixPalObj, 0, sizeof(QNS_MATRIX*) * size_t(Num));
    std::memset(m_pMultiDrawNodeStat, 0, sizeof(QNF_NODESTATUS*) * size_t(Num));
    m_nMultiDrawNum = QmUint32(Num);
    for (QmSint32 i = 0; i < Num; ++i) {
        // Sized from the current model, with at least one element. The model's palette and node
        // counts must not grow while the instances exist.
        m_pMultiDrawMatirixPalObj[i] = static_cast<QNS_MATRIX*>(QmkHeapAlloc(sizeof(QNS_MATRIX) * size_t(nPal > 0 ? nPal : 1)));
        m_pMultiDrawNodeStat[i] = static_cast<QNF_NODESTATUS*>(QmkHeapAlloc(sizeof(QNF_NODESTATUS) * size_t(nNode > 0 ? nNode : 1)));
        if (!m_pMultiDrawMatirixPalObj[i] || !m_pMultiDrawNodeStat[i]) {
            FreeMultiDraw();
            return 0;
        }
    }
    // Kept by pointer: the caller's array of Num matrices must outlive the instances, and changing
    // it moves them at the next draw.
    m_pMultiDrawMatirix = Matrix;
    return 1;
}

void QmkQNSpangleObject::FreeMultiDraw()
{
    for (QmUint32 i = 0; i < m_nMultiDrawNum; ++i) {
        if (m_pMultiDrawMatirixPalObj && m_pMultiDrawMatirixPalObj[i]) QmkHeapFree(m_pMultiDrawMatirixPalObj[i]);
        if (m_pMultiDrawNodeStat && m_pMultiDrawNodeStat[i]) QmkHeapFree(m_pMultiDrawNodeStat[i]);
    }
    if (m_pMultiDrawMatirixPalObj) QmkHeapFree(m_pMultiDrawMatirixPalObj);
    if (m_pMultiDrawNodeStat) QmkHeapFree(m_pMultiDrawNodeStat);
    m_pMultiDrawMatirixPalObj = nullptr;
    m_pMultiDrawNodeStat = nullptr;
    m_nMultiDrawNum = 0;
    m_pMultiDrawMatirix = nullptr;
}

QmUint32 QmkQNSpangleObject::DrawMultiDrawObject(QmUint32 subobjtype, QNF_DRAWOBJ flags)
{
    QmkEnv* env = QmkEnvGet();
    if (!env || !env->GetCurrentMatrix() || !m_pModel) return 1;
    for (QmUint32 i = 0; i < m_nMultiDrawNum; ++i) {
        QmMatrix m;
        // The instance's matrix takes the place of the object's own, which has no effect here.
        QmkMatrixMul(&m, env->GetCurrentMatrix(), &m_pMultiDrawMatirix[i]);
        // Relies on the unit palette ServerDraw has just filled, so it must not be called before
        // the pose is computed.
        qnCalcMatrixPaletteMultiplyMatrix(m_pMultiDrawMatirixPalObj[i], &m, m_pMtxPalUnit, m_pModel->nMtxPal);
        qnSetUpNodeStatusList(m_pMultiDrawNodeStat[i], m_pModel->nNode, 0);
    }
    qnDrawMultiObject(m_pModel, const_cast<const QNS_MATRIX**>(m_pMultiDrawMatirixPalObj),
                      const_cast<const QNF_NODESTATUS**>(m_pMultiDrawNodeStat), subobjtype, flags, Sint32(m_nMultiDrawNum));
    return 1;
}

// ---- [uv and uniforms] ----------------------------------------------------------

void QmkQNSpangleObject::SetUV(QmUint32 layer, QmFloat32 u, QmFloat32 v)
{
    if (layer > QMK_OBJECT_UV_LAYERS) return;
    for (QmUint32 i = 0; i < QMK_OBJECT_UV_LAYERS; ++i) {
        // Layer 0 means all layers and layer n means entry n - 1, so layer 2 writes only entry 1.
        if (layer != 0 && i != layer - 1) continue;
        m_UvOffset[i].u = u;
        m_UvOffset[i].v = v;
    }
    m_bUseUVSet = 1;
}

void QmkQNSpangleObject::AddUV(QmUint32 layer, QmFloat32 u, QmFloat32 v)
{
    if (layer > QMK_OBJECT_UV_LAYERS) return;
    for (QmUint32 i = 0; i < QMK_OBJECT_UV_LAYERS; ++i) {
        if (layer != 0 && i != layer - 1) continue;
        // Accumulates without wrapping: 0.9 plus 0.2 is kept as 1.1.
        m_UvOffset[i].u += u;
        m_UvOffset[i].v += v;
    }
    m_bUseUVSet = 1;
}

void QmkQNSpangleObject::ClearUV()
{
    // While the flag is 0 the offsets are already zero, since only SetUV and AddUV change them and
    // both set it.
    if (!m_bUseUVSet) return;
    for (QNS_TEXCOORD& t : m_UvOffset) t.u = t.v = 0.0f;
    m_bUseUVSet = 0;
}

void QmkQNSpangleObject::SetUserUniform(QmUint32 id, QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w)
{
    if (id >= m_UserUniformNum) return;
    m_pUserUniform[id].Vector.Set(x, y, z, w);
    // Marks the uniform for every later draw; until then ServerDraw doesn't send it.
    m_pUserUniform[id].bSetFlag = 1;
}

void QmkQNSpangleObject::SetUserUniform(QmUint32 id, const QmVector* vector)
{
    if (vector) SetUserUniform(id, vector->x, vector->y, vector->z, vector->w);
}

void QmkQNSpangleObject::SetUserSampler(QmUint32 id, QmUint32 texname)
{
    // Name 0 frees the slot again; ids out of range are ignored.
    if (id < QMK_OBJECT_USER_SAMPLERS) m_UserSampler[id] = texname;
}
