// Model draw entries: the entry callback that walks a record chain per phase,
// and the draw family over the model object wrapper.
// Sections: [state] [entry callback] [single draws] [instanced draws] [morph draws] [not implemented]
#include "DvEnvEntryModel.h"
#include "DvModel.h"
#include "DvMorph.h"
#include "DvNotify.h"
#include "DvQmkSortManager.h"
#include "DvQnObjectSwitch.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "Draw/qnMaterial.h"
#include "Matrix/qnMatrixPalette.h"
#include "PxHeap.h"
#include "System/qnSystem.h"
#include "ZtMath.h"

#include <algorithm>
#include <cstring>

// ---- [state] ------------------------------------------------------------------------
namespace {
// Draws the model records of an environment entry. _dvEntryDrawModel walks the record chain once
// per phase, picks the object parts that phase may draw, loads the record's scrolls, texture and
// samplers, and calls the function ChooseDraw selects from the data the record holds. The single
// and morph draws bind the texture, compute node matrices into the record's work shot, mark hidden
// nodes and then draw; the pose-driven instanced ones build a palette per instance. Texture
// choice, draw type and draw flags are shared state that must be set before a draw function runs.
PxSint32   s_requested = 0;
// Only DvDrawModel and DvDrawMotion update these two counters, so other kinds of draw do not show
// in the totals.
PxSint32   s_culled = 0;
DvTexture* s_drawTexture = nullptr;
PxSint32   s_drawTextureNum = -1;

constexpr QNF_DRAWOBJ kVertexBlend = 1ull << 33;
// Six bits from 58 up, one per user sampler: sampler 2 is bit 60.
constexpr QNF_DRAWOBJ kUserSamplerBits = 0x3Full << 58;
constexpr QNF_SETNODESTATUS kClipStatus = 17;          // culled nodes marked, radii scaled per node
constexpr QNF_SETNODESTATUS kClipStatusMorph = 49;     // the same without the box test

const QNS_MATRIX* Qn(const PxMatrix* m) { return reinterpret_cast<const QNS_MATRIX*>(m); }
QNS_MATRIX* Qn(PxMatrix* m) { return reinterpret_cast<QNS_MATRIX*>(m); }

// Needs a record with a model; _dvEntryDrawModel skips records without one before any draw
// function runs.
DvQnObject* Handle(const DvEnvEntryModel* e) { return e->_dv_model_work._dv_model->_getHandle(); }
QNS_OBJECT* Object(const DvEnvEntryModel* e) { return Handle(e)->GetObject(); }
const DvQnMotion* QnMotion(const DvMotion* m) { return m ? m->_getHandle() : nullptr; }

bool Skinned(const QNS_OBJECT* obj) { return obj && (obj->fType & 0x10u) != 0; }

// A motion container whose record could not be set up draws nothing.
bool Usable(const DvMotion* m) { return m && m->GetQnMotion(); }

// View clipping: the switch and the environment being rendered both allow it.
bool Clipping()
{
    const DvEnv* env = _dvEnvGetRender();
    return DvQnGetViewClipping() != 0 && env && env->GetClippingEnable();
}

// The texture has to be set up before the context is sent. Without a chosen texture only the
// context goes out.
void BindAndSend()
{
    if (s_drawTexture) {
        s_drawTexture->_setup(PX_TRUE);
        if (s_drawTextureNum >= 0) s_drawTexture->_setupNum(s_drawTextureNum, 1);
    }
    ZtSendContext();
}

// Sets the vertex-blend flag for a skinned object while it draws.
class VertexBlend {
public:
    explicit VertexBlend(const QNS_OBJECT* obj) : on_(Skinned(obj))
    {
        if (on_) DvQnObjectSetDrawFlag(~0ull, kVertexBlend);
    }
    ~VertexBlend()
    {
        // Clears the flag rather than restoring an earlier value, so two of these for skinned
        // objects must not overlap in time.
        if (on_) DvQnObjectSetDrawFlag(~kVertexBlend, 0);
    }
    VertexBlend(const VertexBlend&) = delete;
    VertexBlend& operator=(const VertexBlend&) = delete;

private:
    bool on_;
};

// Node status from the shot's depths, then the hidden nodes of its flags.
void StatusFromFlags(DvQnMatrixShot* shot)
{
    qnSetUpNodeStatusList2(shot->m_pNnNodeStat, shot->m_pNodeDepth, shot->m_nNode, 0);
    for (PxSint32 i = 0; i < shot->m_nNode; ++i)
        if (shot->m_pFlag[i] & ZT_NODE_FLAG_HIDE) shot->m_pNnNodeStat[i] |= QNF_NODESTATUS_HIDE;
}
}  // namespace

void DvDrawSetTexture(DvTexture* texture) { DvDrawSetTextureNum(texture, -1); }
void DvDrawSetTextureNum(DvTexture* texture, PxSint32 number)
{
    // Only the pointer is kept, so the texture must outlive the draws that use it.
    s_drawTexture = texture;
    s_drawTextureNum = number;
}

void DvDrawModel_ResetCullingInfo() { s_requested = s_culled = 0; }
void DvDrawModel_GetCullingInfo(PxSint32* requested, PxSint32* culled)
{
    if (requested) *requested = s_requested;
    if (culled) *culled = s_culled;
}

// ---- [entry callback] -----------------------------------------------------------------
PxUint32 _dvEntryModelDrawParts(PxUint32 objectType, PxUint32 control, PxUint32 phase)
{
    const bool forceOpaque = (control & ((1u << 25) | (1u << 27))) != 0;
    const bool forceTranslucent = (control & (1u << 3)) != 0;
    // For type bits 7 and no forcing, phase 1 gets 5 and phase 2 gets 2, so no part is drawn
    // twice. Forcing opaque gives 7 and then 0, forcing translucent 0 and then 7, which moves the
    // whole object into one phase.
    if (phase == 1) return forceOpaque ? 7u : forceTranslucent ? 0u : objectType & 5u;
    if (phase == 2) return forceTranslucent ? 7u : forceOpaque ? 0u : objectType & 2u;
    return objectType & 7u;
}

namespace {
using DrawFn = void (*)(DvEnvEntryModel*, const PxMatrix*);

// The order of the tests is the priority. Morph data comes first, so a record with a morph and a
// matrix array is drawn as a morph and the array is ignored. A matrix shot beats motions, and a
// second motion counts only when there is a first.
DrawFn ChooseDraw(const DvEnvEntryModel* e)
{
    const DvEnvEntryModelWork& w = e->_dv_model_work;
    if (w._dv_morph_motion) {
        if (e->_dv_motion_shot) return &DvDrawMatrixShotMorphMotion;
        if (!w._dv_motion) return &DvDrawModelMorphMotion;
        return w._dv_motion2 ? &DvDrawMotionLinkMorphMotion : &DvDrawMotionMorphMotion;
    }
    if (w._dv_morph) {
        if (e->_dv_motion_shot) return &DvDrawMatrixShotMorph;
        if (!w._dv_motion) return &DvDrawModelMorph;
        return w._dv_motion2 ? &DvDrawMotionLinkMorph : &DvDrawMotionMorph;
    }
    if (e->_dv_draw_chain) return &DvDrawModelChain;
    // Both per-instance pose kinds also need _dv_matrix_array for DrawInstances, so they are
    // tested before it; the other way round they would be drawn by DvDrawModelMultitude without
    // their poses.
    if (e->_dv_matrix_shot_ptr_array) return &DvDrawModelMultiMatrixShot;
    if (e->_dv_motion_array || e->_dv_motion_frame_array) return &DvDrawModelMultiMotion;
    if (e->_dv_matrix_array) return &DvDrawModelMultitude;
    if (e->_dv_motion_shot) return &DvDrawMatrixShot;
    if (!w._dv_motion) return &DvDrawModel;
    return w._dv_motion2 ? &DvDrawMotionLink : &DvDrawMotion;
}

PxUint32 GlName(const DvTextureUnit* unit)
{
    const QNS_TEXINFO* info = unit ? unit->_getTexInfo() : nullptr;
    return info ? info->TexName : 0;
}
}  // namespace

bool _dvEntryModelBounds(const DvQmkEnvEntry* entry, PxVector* centre, PxFloat32* radius)
{
    // The callback serves as the type tag: only entries drawn by _dvEntryDrawModel have a buffer
    // that may be cast to DvEnvEntryModel.
    if (!entry || entry->_getDrawCallbackFunc() != &_dvEntryDrawModel) return false;
    const auto* e = static_cast<const DvEnvEntryModel*>(entry->_getDrawBuffer());
    const DvModel* model = e ? e->_dv_model_work._dv_model : nullptr;
    const QNS_OBJECT* obj = model ? model->GetQnObject() : nullptr;
    // The centre and radius stay untouched when the result is false. They come from the first
    // record only, in the object's own space, without the entry's matrix.
    if (!obj) return false;
    *centre = PxVector(obj->Center.x, obj->Center.y, obj->Center.z, 1.0f);
    *radius = obj->Radius;
    return true;
}

PxUint32 _dvEntryDrawModel(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase)
{
    const PxUint32 savedType = DvQnObjectGetDrawType();
    const DvAttribute* attr = entry->_getAttribute();
    const PxUint32 control = attr ? attr->_getControl() : 0;
    const PxMatrix* m = entry->_getDrawMatrix();
    for (auto* e = static_cast<DvEnvEntryModel*>(entry->_getDrawBuffer()); e; e = e->_dv_next) {
        DvEnvEntryModelWork& w = e->_dv_model_work;
        const QNS_OBJECT* obj = w._dv_model ? w._dv_model->GetQnObject() : nullptr;
        if (!obj) continue;
        const PxUint32 parts = _dvEntryModelDrawParts(obj->fType, control, phase);
        if (parts == 0) continue;
        // Swaps only the low three bits: a saved 0x17 with parts 5 becomes 0x15.
        DvQnObjectSetDrawType(0, (savedType & ~7u) | parts);
        // Written for every layer of a drawn record, so one record's scroll cannot carry over to
        // the next.
        for (PxSint32 i = 0; i < DV_TEXTURE_LAYER_NUM; ++i) ZtSetTextureLayerScroll(i, w._dv_u[i], w._dv_v[i]);
        // Set even when the record has no texture, since the selection would otherwise remain from
        // the record before.
        if (w._dv_texture_surface_number < 0) DvDrawSetTexture(w._dv_texture);
        else DvDrawSetTextureNum(w._dv_texture, w._dv_texture_surface_number);

        QNF_DRAWOBJ samplers = 0;
        for (PxSint32 s = 0; s < DV_USER_SAMPLER_NUM; ++s) {
            const DvTextureUnit* unit = e->_dv_control_param._dv_stage_texture_unit[s];
            if (!unit) continue;
            qnSetMaterialControlUserSamplerGL(QNE_USER_SAMPLER(s), GlName(unit));
            samplers |= 1ull << (58 + s);
        }
        // All six sampler bits are replaced, with only the samplers bound above switched on.
        DvQnObjectSetDrawFlag(~kUserSamplerBits, samplers);
        // One draw flag in common with the environment's hide mask is enough to skip the draw; the
        // sampler bits are still cleared below.
        if (!(env && (DvQnObjectGetDrawFlag() & env->GetHideUserSampleredObject()) != 0)) {
            DvQnObjectSetDuplicateFlag(w._dv_qn_duplicatedobj ? 1 : 0);
            ChooseDraw(e)(e, m);
        }
        DvQnObjectSetDrawFlag(~kUserSamplerBits, 0);
    }
    DvQnObjectSetDrawType(0, savedType);
    return 1;
}

// ---- [single draws] ---------------------------------------------------------------------
void DvDrawModel(DvEnvEntryModel* e, const PxMatrix* m)
{
    ++s_requested;
    DvQnObject* h = Handle(e);
    const QNS_OBJECT* obj = h->GetObject();
    const bool clip = Clipping();
    // The whole object is tested before any texture or matrix work, which is all saved when it is
    // out of view.
    if (clip && (qnCheckObjectClip(obj, Qn(m)) & QNF_OBJECTSTATUS_INVISIBLE)) {
        ++s_culled;
        return;
    }
    BindAndSend();
    DvQnMatrixShot* shot = e->_dv_model_work._dv_qn_matrixshot;
    h->Calc(nullptr, m, shot);
    if (_dvQnGetModelCalcMtxFlag(obj)) StatusFromFlags(shot);
    if (clip) qnCalcNodeStatusListInitialPose2(shot->m_pNnNodeStat, shot->m_pNodeDepth, obj, Qn(m), kClipStatus);
    if (e->_dv_draw_mode == ZT_DRAW_CONTORL_MODE_NODE_SORT) h->DrawInitialPoseNodeSort(shot, m);
    else h->DrawInitialPose(shot, m);
    if (const PxUint32 cs = DvQnObjectGetCsFlag()) h->DrawCircumsphere(m, cs);
}

void DvDrawMotion(DvEnvEntryModel* e, const PxMatrix* m)
{
    ++s_requested;
    DvEnvEntryModelWork& w = e->_dv_model_work;
    DvQnObject* h = Handle(e);
    const QNS_OBJECT* obj = h->GetObject();
    // A record stopped here counts as requested but not as culled.
    if (!Usable(w._dv_motion)) return;
    const DvQnMotion* mot = QnMotion(w._dv_motion);
    const bool clip = Clipping();
    // The motion version tests the object as posed at this frame, since movement can carry it
    // outside its initial bounds.
    if (clip && (qnCheckObjectClipMotion(obj, mot->GetMotion(), w._dv_frame, Qn(m)) & QNF_OBJECTSTATUS_INVISIBLE)) {
        ++s_culled;
        return;
    }
    // Made after the early returns and alive to the end of the function, so the flag covers the
    // draw.
    VertexBlend vb(obj);
    BindAndSend();
    DvQnMatrixShot* shot = w._dv_qn_matrixshot;
    h->CalcMotion(m, nullptr, mot, w._dv_frame, shot);
    if (_dvQnGetModelCalcMtxFlag(obj)) StatusFromFlags(shot);
    if (clip) qnCalcNodeStatusListMatrixPalette(shot->m_pNnNodeStat, Qn(shot->m_pMtxPalette), obj, kClipStatus);
    h->CalcPliable(shot, w._dv_qn_pliableobj);
    h->DrawCalculated(shot, w._dv_qn_pliableobj);
}

void DvDrawMotionLink(DvEnvEntryModel* e, const PxMatrix* m)
{
    DvEnvEntryModelWork& w = e->_dv_model_work;
    if (!Usable(w._dv_motion) || !Usable(w._dv_motion2)) return;
    DvQnObject* h = Handle(e);
    VertexBlend vb(h->GetObject());
    BindAndSend();
    DvQnMatrixShot* shot = w._dv_qn_matrixshot;
    // The second motion goes in first, followed by the first motion and the rate; each frame must
    // stay beside its own motion.
    h->CalcMotionLink(m, nullptr, QnMotion(w._dv_motion2), w._dv_frame2, QnMotion(w._dv_motion), w._dv_frame,
                      w._dv_rate, shot);
    if (_dvQnGetModelCalcMtxFlag(h->GetObject())) StatusFromFlags(shot);
    h->CalcPliable(shot, w._dv_qn_pliableobj);
    h->DrawCalculated(shot, w._dv_qn_pliableobj);
}

namespace {
// The palette and node states of the entry's handed-in matrix shot placed at m,
// with the nodes outside the view hidden while clipping.
DvQnMatrixShot* PaletteFromMatrixShot(DvEnvEntryModel* e, const PxMatrix* m, DvQnObject* h)
{
    const QNS_OBJECT* obj = h->GetObject();
    DvMatrixShot* src = e->_dv_motion_shot;
    DvQnMatrixShot* shot = e->_dv_model_work._dv_qn_matrixshot;
    if (_dvQnGetModelCalcMtxFlag(obj)) {
        // This writes into the handed-in shot: its node states are rebuilt from its depths and
        // flags before they are copied.
        StatusFromFlags(src);
        // The matrices are read from the handed-in shot and the placed palette goes to the
        // record's work shot, so one shot can be drawn at several places.
        qnCalcMatrixPaletteMatrixList(Qn(shot->m_pMtxPalette), obj, Qn(src->m_pMtxList), Qn(m));
        // The count comes from the work shot, so the handed-in shot must have at least as many
        // nodes.
        std::memcpy(shot->m_pNnNodeStat, src->m_pNnNodeStat, sizeof(QNF_NODESTATUS) * size_t(shot->m_nNode));
        h->SetNodeStatus(shot->m_pNnNodeStat);
        if (Clipping())
            qnCalcNodeStatusListMatrixPalette(shot->m_pNnNodeStat, Qn(shot->m_pMtxPalette), obj, kClipStatus);
    }
    return shot;
}
}  // namespace

void DvDrawMatrixShot(DvEnvEntryModel* e, const PxMatrix* m)
{
    DvQnObject* h = Handle(e);
    VertexBlend vb(h->GetObject());
    BindAndSend();
    h->DrawCalculated(PaletteFromMatrixShot(e, m, h), nullptr);
}

// ---- [instanced draws] --------------------------------------------------------------------
void DvDrawModelMultitude(DvEnvEntryModel* e, const PxMatrix* m)
{
    BindAndSend();
    // Unlike DrawInstances, this hands the whole array over in one call, with no sorting or view
    // test here.
    Handle(e)->DrawMultitude(m, e->_dv_matrix_array, e->_dv_matrix_array_number);
}

namespace {
// n palettes of the object's palette size (16-byte aligned) and their
// pointers, from the global heap; each instance fills its palette or is left out.
template <class Fill> void DrawInstances(DvEnvEntryModel* e, const PxMatrix* m, Fill fill)
{
    const PxSint32 n = e->_dv_matrix_array_number;
    DvQnObject* h = Handle(e);
    const QNS_OBJECT* obj = h->GetObject();
    if (n <= 0 || !obj || !e->_dv_matrix_array) return;
    // At least one matrix per instance keeps the sizes above zero. With 20 matrices and 3
    // instances the block holds 60, and instance 2 starts at matrix 40.
    const size_t palBytes = sizeof(PxMatrix) * size_t(std::max<PxSint32>(obj->nMtxPal, 1));
    auto* palettes = static_cast<PxMatrix*>(PxHeapAlloc(palBytes * size_t(n)));
    auto** ptrs = static_cast<PxMatrix**>(PxHeapAlloc(sizeof(PxMatrix*) * size_t(n)));
    if (!palettes || !ptrs) {
        PxHeapFree(palettes);
        PxHeapFree(ptrs);
        return;
    }
    BindAndSend();
    const bool clip = Clipping();
    PxSint32 drawn = 0;
    for (PxSint32 i = 0; i < n; ++i) {
        PxMatrix* pal = reinterpret_cast<PxMatrix*>(reinterpret_cast<char*>(palettes) + palBytes * size_t(i));
        PxMatrix base;
        ZtMulMatrix(&base, m, &e->_dv_matrix_array[i]);
        if (!fill(i, pal, &base)) continue;
        // The bounding sphere is placed by the palette's first matrix, so the test needs a palette
        // that has one.
        if (clip && obj->nMtxPal > 0 && (qnCalcClip(&obj->Center, obj->Radius, Qn(pal)) & QNF_CLIP_OUTSIDE)) continue;
        // Pointers are packed: with instance 1 of 3 left out, the list holds 0 and 2 and drawn is
        // 2.
        ptrs[drawn++] = pal;
    }
    // Translucent parts far to near, the rest near to far, by the first matrix's z.
    const bool translucent = (DvQnObjectGetDrawType() & 2u) != 0;
    // Element 14 is the z translation, and more negative is farther away: with -10 and -2 the
    // translucent order is -10 first. Equal depths keep their array order.
    std::stable_sort(ptrs, ptrs + drawn, [translucent](const PxMatrix* a, const PxMatrix* b) {
        const float za = reinterpret_cast<const float*>(a)[14], zb = reinterpret_cast<const float*>(b)[14];
        return translucent ? za < zb : za > zb;
    });
    {
        VertexBlend vb(obj);
        h->DrawMultitudeMatrixPalette(ptrs, drawn);
    }
    PxHeapFree(ptrs);
    PxHeapFree(palettes);
}
}  // namespace

void DvDrawModelMultiMotion(DvEnvEntryModel* e, const PxMatrix* m)
{
    const QNS_OBJECT* obj = Object(e);
    DrawInstances(e, m, [&](PxSint32 i, PxMatrix* pal, const PxMatrix* base) {
        const DvMotion* mot = e->_dv_model_work._dv_motion;
        // An instance without a motion of its own uses the record's motion, but only when frames
        // are given; with neither, it is left out.
        const bool listed = e->_dv_motion_array && e->_dv_motion_array[i];
        if (listed) mot = e->_dv_motion_array[i];
        if (!listed && !e->_dv_motion_frame_array) return false;
        if (!Usable(mot)) return false;
        const PxFloat32 frame = e->_dv_motion_frame_array ? e->_dv_motion_frame_array[i] : 0.0f;
        // The record's work shot holds one instance's node matrices at a time.
        PxMatrix* nodes = e->_dv_model_work._dv_qn_matrixshot->m_pMtxList;
        // The palette is built only if the node matrices were computed; either failure drops the
        // instance.
        return qnCalcMatrixListMotion(Qn(nodes), obj, mot->GetQnMotion(), frame, nullptr) != QNE_FALSE &&
               qnCalcMatrixPaletteMatrixList(Qn(pal), obj, Qn(nodes), Qn(base)) != QNE_FALSE;
    });
}

void DvDrawModelMultiMatrixShot(DvEnvEntryModel* e, const PxMatrix* m)
{
    const QNS_OBJECT* obj = Object(e);
    DrawInstances(e, m, [&](PxSint32 i, PxMatrix* pal, const PxMatrix* base) {
        const DvMatrixShot* shot = e->_dv_matrix_shot_ptr_array[i];
        if (!shot) return false;
        return qnCalcMatrixPaletteMatrixList(Qn(pal), obj, Qn(shot->m_pMtxList), Qn(base)) != QNE_FALSE;
    });
}

// ---- [morph draws] ------------------------------------------------------------------------
namespace {
// Where the node matrices come from: the initial pose, one motion, or two motions mixed by the
// rate.
enum class Pose { Model, Motion, Link };

void PoseInto(DvEnvEntryModel* e, const PxMatrix* m, Pose pose)
{
    DvEnvEntryModelWork& w = e->_dv_model_work;
    DvQnObject* h = Handle(e);
    DvQnMatrixShot* shot = w._dv_qn_matrixshot;
    if (pose == Pose::Model) h->Calc(m, nullptr, shot);
    else if (pose == Pose::Motion) h->CalcMotion(m, nullptr, QnMotion(w._dv_motion), w._dv_frame, shot);
    else
        h->CalcMotionLink(m, nullptr, QnMotion(w._dv_motion2), w._dv_frame2, QnMotion(w._dv_motion), w._dv_frame,
                          w._dv_rate, shot);
    if (_dvQnGetModelCalcMtxFlag(h->GetObject())) StatusFromFlags(shot);
}

// Hides nodes outside the view. The always flag matters only for the initial pose, whose status
// list is then computed even with clipping off; the motion poses take this step only while
// clipping.
void VisibleNodes(DvEnvEntryModel* e, const PxMatrix* m, Pose pose, bool always)
{
    DvQnMatrixShot* shot = e->_dv_model_work._dv_qn_matrixshot;
    const QNS_OBJECT* obj = Object(e);
    if (pose == Pose::Model) {
        if (always || Clipping())
            qnCalcNodeStatusListInitialPose2(shot->m_pNnNodeStat, shot->m_pNodeDepth, obj, Qn(m), kClipStatusMorph);
    } else if (Clipping()) {
        qnCalcNodeStatusListMatrixPalette(shot->m_pNnNodeStat, Qn(shot->m_pMtxPalette), obj, kClipStatus);
    }
}

bool PoseUsable(const DvEnvEntryModelWork& w, Pose pose)
{
    if (pose == Pose::Model) return true;
    return Usable(w._dv_motion) && (pose == Pose::Motion || Usable(w._dv_motion2));
}

void DrawMorph(DvEnvEntryModel* e, const PxMatrix* m, Pose pose)
{
    DvEnvEntryModelWork& w = e->_dv_model_work;
    if (!PoseUsable(w, pose)) return;
    DvQnObject* h = Handle(e);
    VertexBlend vb(h->GetObject());
    BindAndSend();
    PoseInto(e, m, pose);
    // The morph works on the shot that PoseInto filled, so the pose comes first.
    h->CalcMorph(w._dv_morph, w._dv_qn_matrixshot);
    VisibleNodes(e, m, pose, pose == Pose::Model);
    h->DrawCalculatedMorph(w._dv_morph, w._dv_qn_matrixshot, w._dv_morph->GetQnPliableObj());
}

void DrawMorphMotion(DvEnvEntryModel* e, const PxMatrix* m, Pose pose)
{
    DvEnvEntryModelWork& w = e->_dv_model_work;
    if (!PoseUsable(w, pose)) return;
    DvQnObject* h = Handle(e);
    VertexBlend vb(h->GetObject());
    BindAndSend();
    PoseInto(e, m, pose);
    h->CalcMorphMotion(w._dv_morph_motion, w._dv_frame_morph_motion, w._dv_qn_matrixshot);
    // Passes false, so here the initial pose too is tested only while clipping, unlike in
    // DrawMorph.
    VisibleNodes(e, m, pose, false);
    h->DrawCalculatedMorphMotion(w._dv_morph_motion, w._dv_qn_matrixshot, w._dv_morph_motion->GetQnPliableObj());
}
}  // namespace

void DvDrawModelMorph(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorph(e, m, Pose::Model); }
void DvDrawMotionMorph(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorph(e, m, Pose::Motion); }
void DvDrawMotionLinkMorph(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorph(e, m, Pose::Link); }
void DvDrawModelMorphMotion(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorphMotion(e, m, Pose::Model); }
void DvDrawMotionMorphMotion(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorphMotion(e, m, Pose::Motion); }
void DvDrawMotionLinkMorphMotion(DvEnvEntryModel* e, const PxMatrix* m) { DrawMorphMotion(e, m, Pose::Link); }

void DvDrawMatrixShotMorphMotion(DvEnvEntryModel* e, const PxMatrix* m)
{
    DvEnvEntryModelWork& w = e->_dv_model_work;
    DvQnObject* h = Handle(e);
    VertexBlend vb(h->GetObject());
    BindAndSend();
    // Takes the place of PoseInto and VisibleNodes, as it both fills the palette and hides the
    // nodes outside the view.
    DvQnMatrixShot* shot = PaletteFromMatrixShot(e, m, h);
    h->CalcMorphMotion(w._dv_morph_motion, w._dv_frame_morph_motion, shot);
    h->DrawCalculatedMorphMotion(w._dv_morph_motion, shot, nullptr);
}

// ---- [not implemented] ----------------------------------------------------------------------
namespace {
void NotImplemented() { DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); }
}  // namespace

void DvDrawModelChain(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawMatrixShotMorph(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionModel(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionMotion(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionMotionLink(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionModelMultitude(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionModelChain(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
void DvDrawCollisionMatrixShot(DvEnvEntryModel*, const PxMatrix*) { NotImplemented(); }
