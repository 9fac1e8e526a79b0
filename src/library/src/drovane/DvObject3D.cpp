// DvObject3D: binding, node rules and node matrices on the processor, the
// motion link and blend, texture scroll, and the model entries it records.
// Sections: [node rules] [construction] [binding] [stage textures] [node queries]
//           [node flags] [link and blend] [texture scroll] [node matrices] [drawing]
#include "DvObject3D.h"
#include "DvModel.h"
#include "DvMorph.h"
#include "DvNotify.h"
#include "DvQmkSortManager.h"
#include "DvSystem.h"
#include "DvTexture.h"
#include "Draw/qnDrawObject.h"
#include "GL/qnGL.h"
#include "Matrix/qnMatrixPalette.h"
#include "ZtMath.h"
#include "ZtNotify.h"

#include <cmath>
#include <cstring>

// ---- [node rules] -------------------------------------------------------------------
void DvObject3DNodeCalculateData::Init()
{
    Type = DV_OBJECT3D_NODE_CALCULATE_TYPE_NON;
    ZtUnitMatrix(&Matrix);
}

// The matrix is treated as 16 floats in a row: 0 to 11 hold the three rotation rows, 12 to 14 the
// translation. Each rule touches only its own part. SET_TRANSLATE on a matrix with translation (1,
// 2, 3) and a rule holding (7, 8, 9) leaves floats 0 to 11 alone and ends with (7, 8, 9). The type
// that Init sets, like any unlisted one, changes nothing.
void DvObject3DNodeCalculateData::Apply(PxMatrix* m) const
{
    float* d = reinterpret_cast<float*>(m);
    const float* r = reinterpret_cast<const float*>(&Matrix);
    switch (Type) {
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_MULTIPLY: {
        PxMatrix t;
        // The node's matrix is the first factor and the rule the second. Matrix products do not
        // commute, so swapping them would give another pose.
        ZtMulMatrix(&t, m, &Matrix);
        *m = t;
        break;
    }
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_SET: *m = Matrix; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_TRANSLATE: std::memcpy(d + 12, r + 12, 3 * sizeof(float)); break;
    // Twelve floats, not nine: the fourth float of each of the three rows is copied along with the
    // rotation, while the translation in 12 to 14 stays the node's own.
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_ROTATE: std::memcpy(d, r, 12 * sizeof(float)); break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE: d[12] = d[13] = d[14] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_ROTATE: ZtUnitMatrixRotation(m); break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_XY: d[12] = d[13] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_YZ: d[13] = d[14] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_ZX: d[14] = d[12] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_X: d[12] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Y: d[13] = 0.0f; break;
    case DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Z: d[14] = 0.0f; break;
    default: break;
    }
}

namespace {
// The node-calculate callback's targets: the calculating object's pure top
// matrix and its rule array (process-wide; calculations never interleave).
PxMatrix* s_pureTopTarget = nullptr;
const DvObject3DNodeCalculateData* s_ruleTarget = nullptr;
PxSint32 s_ruleTargetCount = 0;
#if PX_DEBUG
void (*s_drawDebugFunc)(DvObject3D*) = nullptr;
#endif

void NodeCalculate(PxSint32 node, PxMatrix* m, uintptr_t param)
{
    // Taken before any rule is applied, so the pure top matrix is node 0 without this object's own
    // rule on it.
    if (node == 0 && s_pureTopTarget) *s_pureTopTarget = *m;
    // A node flagged by AddCallback carries the caller's own value: only this
    // node's rule of the calculating object is applied.
    if (!param || !s_ruleTarget || node < 0 || node >= s_ruleTargetCount) return;
    // A rule is applied only when the parameter is the address of this very node's slot. For node
    // 3 that is &s_ruleTarget[3], the value _calculateNodeMatrix stores in the node's
    // builtin_flag.
    if (param != reinterpret_cast<uintptr_t>(&s_ruleTarget[node])) return;
    s_ruleTarget[node].Apply(m);
}

// Hands back raw heap memory: no constructor runs. Each caller has to fill the block itself with
// memset, Init or one of the DvInit functions, and has to handle a null result.
template <class T> T* SystemAlloc(size_t bytes)
{
    return static_cast<T*>(DvSystemHeapAlloc(bytes));
}
// Takes the pointer by reference so that it can be nulled. The other methods test these pointers
// to learn whether a buffer exists, so a freed one must not keep its old value.
template <class T> void SystemFree(T*& p)
{
    DvSystemHeapFree(p);
    p = nullptr;
}

bool SameFloat(PxFloat32 a, PxFloat32 b) { return a == b; }   // a NaN always differs
}  // namespace

#if PX_DEBUG
void SetDvObject3dDrawDebugFunc(void (*func)(DvObject3D*)) { s_drawDebugFunc = func; }
#endif

// ---- [construction] -----------------------------------------------------------------
void DvObject3D::_init()
{
    SetTag(PX_TAG('D', 'O', 'B', 'J'));
    _dv_model_work = DvEnvEntryModelWork{};
    _dv_model_work._dv_light_switch = 1023;
    _dv_model_work._dv_texture_surface_number = -1;
    _dv_control_param = DvDrawControlParam{};
    _dv_parent = _dv_child = _dv_sibling = nullptr;
    _dv_draw_type = DV_DRAW_TYPE_DEFAULT;
    _dv_ext_param = nullptr;
    _dv_ext_param_size = 0;
    _dv_higher_rank_motion_link = false;
    _dv_blend_motion = nullptr;
    _dv_blend_frame = 0.0f;
    _dv_motion_old = nullptr;
    _dv_frame_old = 0.0f;
    _dv_node_matrix = nullptr;
    // Nothing has been calculated yet, so the first request for node matrices has to do the work.
    _dv_node_matrix_invalid = true;
    _dv_link_trs = _dv_link_trs_shot = nullptr;
    _dv_link_trs_motion = nullptr;
    _dv_link_trs_effective = false;
    _dv_nodeflag_work = nullptr;
    _dv_node_calculate = nullptr;
    ZtUnitMatrix(&_dv_pure_top_node_matrix);
    m_bDuplicated = false;
    m_pPliableobj = nullptr;
    m_pMatrixShot = nullptr;
    m_pNodeFlag = nullptr;
    SetTTL(0);
}

DvObject3D::DvObject3D() : DvObject3D(nullptr, nullptr, nullptr) {}
DvObject3D::DvObject3D(DvModel* model) : DvObject3D(model, nullptr, nullptr) {}
DvObject3D::DvObject3D(DvModel* model, DvMotion* motion) : DvObject3D(model, motion, nullptr) {}
DvObject3D::DvObject3D(DvModel* model, DvTexture* texture) : DvObject3D(model, nullptr, texture) {}

DvObject3D::DvObject3D(DvModel* model, DvMotion* motion, DvTexture* texture) : DvContainer(nullptr)
{
    // Must come before Set: SetModel compares with the stored model and frees its buffers if there
    // is one, and SetMotion saves the stored motion and frame, so these fields need defined values
    // first.
    _init();
    if (!CheckError()) Set(model, motion, texture);
    SetReady();
}

// The new object points to the same model, motion and texture but gets its own work buffers
// through SetModel. Frame, link, blend, rules, hide flags and texture offsets are not taken over.
// A null source gives an object with no model.
DvObject3D::DvObject3D(DvObject3D* other)
    : DvObject3D(other ? other->GetModel() : nullptr, other ? other->GetMotion() : nullptr,
                 other ? other->GetTexture() : nullptr)
{
    m_bDuplicated = true;
    _dv_model_work._dv_qn_duplicatedobj = true;
}

// The node-calculate callback stays installed after a calculation: a target
// into this object must not outlive it.
DvObject3D::~DvObject3D()
{
    if (s_pureTopTarget == &_dv_pure_top_node_matrix) s_pureTopTarget = nullptr;
    _freeModelBuffers();
}

void DvObject3D::_freeModelBuffers()
{
    SystemFree(_dv_node_matrix);
    _freeLinkPosture();
    // The comparison has to come before the free, because SystemFree nulls the field and the
    // callback's target would then be left pointing at released memory.
    if (_dv_node_calculate && s_ruleTarget == _dv_node_calculate) s_ruleTarget = nullptr, s_ruleTargetCount = 0;
    SystemFree(_dv_node_calculate);
    if (m_pPliableobj) {
        // Its buffers go first, while the struct that describes them still exists.
        qnDeleteBufferPliableObjectGL(m_pPliableobj);
        SystemFree(m_pPliableobj);
    }
    SystemFree(m_pNodeFlag);
    SystemFree(m_pMatrixShot);
    SystemFree(_dv_nodeflag_work);
    // The model work keeps second copies of these pointers, and _setEntryTree copies the whole
    // struct into each entry. Left set, they would carry freed addresses into the next draw.
    _dv_model_work._dv_qn_matrixshot = nullptr;
    _dv_model_work._dv_qn_nodeflag = nullptr;
    _dv_model_work._dv_qn_pliableobj = nullptr;
}

// ---- [binding] ----------------------------------------------------------------------
void DvObject3D::Set(DvModel* model, DvMotion* motion, DvTexture* texture)
{
    SetModel(model);
    SetMotion(motion);
    SetTexture(texture);
}

// Work buffers are sized by the model, so a change of model frees them all, including rules, hide
// flags and link postures; those settings must be made again afterwards. Setting the same model
// again keeps them and only marks the node matrices as out of date.
void DvObject3D::SetModel(DvModel* model)
{
    if (model != _dv_model_work._dv_model) {
        if (_dv_model_work._dv_model) _freeModelBuffers();
        _dv_model_work._dv_model = model;
        if (model) {
            const PxSint32 nodes = model->GetNodeCount();
            m_pMatrixShot = SystemAlloc<DvQnMatrixShot>(DvMatrixShotGetSize(model));
            // At least one element is requested, so a model with 0 nodes still gets a real block
            // and is not taken for a failed allocation below.
            m_pNodeFlag = SystemAlloc<DvQnTree>(sizeof(DvQnTree) * size_t(nodes > 0 ? nodes : 1));
            if (!m_pMatrixShot || !m_pNodeFlag) {
                // Reported by the heap; an object without its work buffers holds no model.
                _freeModelBuffers();
                _dv_model_work._dv_model = nullptr;
            } else {
                DvInitMatrixShot(m_pMatrixShot, model);
                std::memset(m_pNodeFlag, 0, sizeof(DvQnTree) * size_t(nodes > 0 ? nodes : 1));
                _dv_model_work._dv_qn_matrixshot = m_pMatrixShot;
                _dv_model_work._dv_qn_nodeflag = m_pNodeFlag;
            }
        }
    }
    _invalidate();
}

// The motion and frame being replaced are saved for the shorter SetLink forms. With A at frame 30,
// SetMotion(B) saves A and 30, and SetLink(0.25f) then links from that pose. The pair is
// overwritten on every call, even when the same motion is set again, so link before the next
// SetMotion.
void DvObject3D::SetMotion(DvMotion* motion)
{
    _dv_motion_old = _dv_model_work._dv_motion;
    _dv_frame_old = _dv_model_work._dv_frame;
    _dv_model_work._dv_motion = motion;
    if (motion != _dv_motion_old) _invalidate();
}

void DvObject3D::SetFrameMotion(PxFloat32 frame)
{
    // An unchanged frame keeps the calculated matrices. A NaN frame never compares equal, so it
    // forces a new calculation each time.
    if (!SameFloat(frame, _dv_model_work._dv_frame)) _invalidate();
    _dv_model_work._dv_frame = frame;
}

PxFloat32 DvObject3D::GetFrameMotionMax() const
{
    return _dv_model_work._dv_motion ? _dv_model_work._dv_motion->GetMaxMotionFrame() : 0.0f;
}

PxFloat32 DvObject3D::GetFrameMorphMotionMax() const
{
    return _dv_model_work._dv_morph_motion ? _dv_model_work._dv_morph_motion->GetMaxMotionFrame() : 0.0f;
}

void DvObject3D::SetTexture(DvTexture* texture)
{
    // The surface number goes back to its starting value, since one chosen for the previous
    // texture need not suit the new one.
    _dv_model_work._dv_texture = texture;
    _dv_model_work._dv_texture_surface_number = -1;
}

// A morph and a morph motion exclude each other: setting either one clears the other, and passing
// null clears both. The call is ignored without a model, because the morph is tied to the model's
// object; set the model first.
void DvObject3D::SetMorph(DvMorph* morph)
{
    if (!_dv_model_work._dv_model) return;
    _dv_model_work._dv_morph = morph;
    _dv_model_work._dv_morph_motion = nullptr;
    if (morph) morph->SetQnObj(_dv_model_work._dv_model->GetQnObject());
}

// The mirror of SetMorph: it drops the morph, needs a model in the same way, and ties the morph
// motion to the model's object.
void DvObject3D::SetMorphMotion(DvMorphMotion* morphMotion)
{
    if (!_dv_model_work._dv_model) return;
    _dv_model_work._dv_morph = nullptr;
    _dv_model_work._dv_morph_motion = morphMotion;
    if (morphMotion) morphMotion->SetQnObj(_dv_model_work._dv_model->GetQnObject());
}

// ---- [stage textures] -----------------------------------------------------------------
PxSint32 DvObject3D::SetStageTextureUnit(PxSint32 stage, DvTextureUnit* unit)
{
    if (stage < 0 || stage >= DV_USER_SAMPLER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJ3D_BAD_TEXTURE_STAGE);
        return 0;
    }
    // The unit is stored as a plain pointer, and null empties the stage. It lands in this object's
    // own control parameters, which an entry uses only under the condition explained in
    // _setEntryTree.
    _dv_control_param._dv_stage_texture_unit[stage] = unit;
    return 1;
}

PxSint32 DvObject3D::SetStageTextureSurface(PxSint32 stage, DvTextureSurface* surface)
{
    // A null surface is a valid request here and empties the stage, whereas SetStageTexture
    // reports a null texture as an error.
    return SetStageTextureUnit(stage, surface ? surface->_getTextureUnit() : nullptr);
}

PxSint32 DvObject3D::SetStageTexture(PxSint32 stage, DvTexture* texture, PxSint32 n)
{
    // Tested before the texture, so that a bad stage is reported as such even when the texture or
    // its index is bad too.
    if (stage < 0 || stage >= DV_USER_SAMPLER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_OBJ3D_BAD_TEXTURE_STAGE);
        return 0;
    }
    if (!texture || n < 0 || n >= texture->GetTextureSurfaceCount()) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_TEXTURE_INDEX);
        return 0;
    }
    return SetStageTextureUnit(stage, texture->_getTextureUnit(n));
}

DvTextureUnit* DvObject3D::GetStageTextureUnit(PxSint32 stage) const
{
    return stage >= 0 && stage < DV_USER_SAMPLER_NUM ? _dv_control_param._dv_stage_texture_unit[stage] : nullptr;
}

// ---- [node queries] ---------------------------------------------------------------------
PxSint32 DvObject3D::GetNodeCount() const
{
    return _dv_model_work._dv_model ? _dv_model_work._dv_model->GetNodeCount() : 0;
}

// On a bad node or a missing model, out still receives the unit matrix, so a caller that ignores
// the result reads defined values. A null out turns the call into a plain test of whether the node
// exists.
PxSint32 DvObject3D::GetNodeMatrix(PxMatrix* out, PxSint32 node)
{
    DvModel* model = _dv_model_work._dv_model;
    if (!model || node < 0 || node >= GetNodeCount()) {
        if (out) ZtUnitMatrix(out);
        return 0;
    }
    if (!out) return 1;
    // With a motion set, the node is worked out from that motion and frame alone; link, blend and
    // rules are not passed in. Without one, stored node matrices are read as they stand, with no
    // recalculation, and the model itself is asked last.
    if (DvMotion* mot = _dv_model_work._dv_motion)
        model->_getHandle()->GetNodeMatrixMotion(out, node, mot->_getHandle(), _dv_model_work._dv_frame);
    else if (_dv_node_matrix) *out = _dv_node_matrix->m_pMtxList[node];
    else model->_getHandle()->GetNodeMatrix(out, node);
    return 1;
}

PxSint32 DvObject3D::GetNodeConverted(PxMatrix* out, const PxVector* position, const PxRotation* rotation,
                                      const PxVector* scale, PxSint32 node)
{
    PxMatrix n;
    if (!GetNodeMatrix(&n, node)) return 0;
    PxMatrix m;
    ZtUnitMatrix(&m);
    // Each part may be null and is then skipped. The order is translate, rotate, scale, the same
    // as in Draw with these three parameters, so both place a node alike.
    if (position) ZtTranslateMatrix(&m, &m, position);
    if (rotation) ZtRotateMatrixXYZ(&m, &m, rotation->x, rotation->y, rotation->z);
    if (scale) ZtScaleMatrix(&m, &m, scale);
    ZtMulMatrix(out, &m, &n);
    return 1;
}

PxSint32 DvObject3D::GetNodeConverted(PxMatrix* out, const PxMatrix* coordinate, PxSint32 node)
{
    PxMatrix n;
    if (!GetNodeMatrix(&n, node)) return 0;
    ZtMulMatrix(out, coordinate, &n);
    return 1;
}

// Calculates only when the matrices are out of date. As a side effect the node matrix buffer is
// allocated, and from then on Calc and the draw entries use it too.
void DvObject3D::GetNodePureTopMatrix(PxMatrix* out)
{
    if (_dv_node_matrix_invalid) _calculateNodeMatrix();
    if (out) *out = _dv_pure_top_node_matrix;
}

PxSint32 DvObject3D::CopyNodeMatrix(const PxMatrix* matrices, PxSint32 count)
{
    if (!_dv_model_work._dv_model || !_allocNodeMatrix()) return 0;
    if (!DvCopyMatrixShotMatrix(_dv_node_matrix, 0, matrices, count)) return 0;
    // Marks the supplied matrices as current, so that the next calculation does not overwrite
    // them. They last until something invalidates the node matrices, such as a new frame or
    // motion.
    _dv_node_matrix_invalid = false;
    return 1;
}

// ---- [node flags] -----------------------------------------------------------------------
DvObject3DNodeCalculateData* DvObject3D::_allocNodeCalculate()
{
    // One array serves the object until its model changes. It is made on first use, so objects
    // without rules pay nothing for it.
    if (_dv_node_calculate) return _dv_node_calculate;
    const PxSint32 n = GetNodeCount();
    if (n <= 0) return nullptr;
    _dv_node_calculate = SystemAlloc<DvObject3DNodeCalculateData>(sizeof(DvObject3DNodeCalculateData) * size_t(n));
    if (_dv_node_calculate)
        for (PxSint32 i = 0; i < n; ++i) _dv_node_calculate[i].Init();
    return _dv_node_calculate;
}

// Returns a pointer into the rule array, valid until the model's buffers are freed. The matrices
// are invalidated here, not when the caller writes through the pointer, so fill it before the next
// calculation. With unit false, the matrix keeps what it held before.
PxMatrix* DvObject3D::GetNodeCalculateMatrix(PxSint32 node, bool unit, DvObject3DNodeCalculateType type)
{
    if (!_dv_model_work._dv_model || node < 0 || node >= GetNodeCount() || !_allocNodeCalculate()) return nullptr;
    DvObject3DNodeCalculateData& d = _dv_node_calculate[node];
    d.Type = type;
    _invalidate();
    if (unit) ZtUnitMatrix(&d.Matrix);
    return &d.Matrix;
}

void DvObject3D::SetNodeCalculateMatrixType(PxSint32 node, DvObject3DNodeCalculateType type)
{
    if (!_dv_model_work._dv_model || node < 0 || node >= GetNodeCount() || !_allocNodeCalculate()) return;
    if (_dv_node_calculate[node].Type != type) _invalidate();
    _dv_node_calculate[node].Type = type;
}

void DvObject3D::ResetNodeCalculateMatrixTypeAll()
{
    for (PxSint32 i = 0, n = GetNodeCount(); i < n; ++i) ResetNodeCalculateMatrixType(i);
}

ZtNodeFlag* DvObject3D::_allocNodeFlagWork()
{
    if (_dv_nodeflag_work) return _dv_nodeflag_work;
    const PxSint32 n = GetNodeCount();
    if (n <= 0) return nullptr;
    _dv_nodeflag_work = SystemAlloc<ZtNodeFlag>(sizeof(ZtNodeFlag) * size_t(n));
    // Zero means no flag on any node, so every node starts without the hide bit.
    if (_dv_nodeflag_work) std::memset(_dv_nodeflag_work, 0, sizeof(ZtNodeFlag) * size_t(n));
    return _dv_nodeflag_work;
}

// Only the work array changes. The flags are copied into a matrix shot on the next calculation or
// draw entry, so hiding a node needs no new matrix calculation.
PxSint32 DvObject3D::SetNodeHide(PxSint32 node, bool hide)
{
    if (!_dv_model_work._dv_model || node < 0 || node >= GetNodeCount()) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_UNEXPECTED_ERROR);
        return 0;
    }
    if (!_allocNodeFlagWork()) return 0;
    if (hide) _dv_nodeflag_work[node] |= ZT_NODE_FLAG_HIDE;
    else _dv_nodeflag_work[node] &= ZtNodeFlag(~ZT_NODE_FLAG_HIDE);
    return 1;
}

PxSint32 DvObject3D::AddCallback(PxSint32 node, uintptr_t param)
{
    if (!m_pNodeFlag) return 0;
    if (node < 0 || node >= GetNodeCount()) {
        ZtNotify(ZT_ERRORLEVEL_ERROR, ZT_ERRNO_BAD_NODE_NUMBER);
        return 0;
    }
    // The mark bit selects the node for the callback, and the caller's value travels in
    // builtin_flag. NodeCalculate tells it from a rule by comparing addresses.
    m_pNodeFlag[node].system_flag |= DV_OBJECT3D_NODE_CALLBACK;
    m_pNodeFlag[node].builtin_flag = param;
    return 1;
}

PxSint32 DvObject3D::DeleteAllCallback()
{
    if (!m_pNodeFlag) return 0;
    // Only the mark is cleared. The value stays in builtin_flag, and the next AddCallback on that
    // node replaces it.
    for (PxSint32 i = 0, n = GetNodeCount(); i < n; ++i) m_pNodeFlag[i].system_flag &= ~DV_OBJECT3D_NODE_CALLBACK;
    return 1;
}

// ---- [link and blend] ---------------------------------------------------------------------
void DvObject3D::SetLink(const DvMotion* from, PxFloat32 frame, PxFloat32 rate)
{
    // A NaN is no rate between the two motions: it clamps to 0 like any
    // value below the range.
    if (!(rate >= 0.0f)) rate = 0.0f;
    else if (rate > 1.0f) rate = 1.0f;
    DvEnvEntryModelWork& w = _dv_model_work;
    // Compared after clamping. A rate of 1.5 is stored as 1.0, so a second call with 1.5 counts as
    // unchanged and keeps the calculated matrices.
    const bool same = from == w._dv_motion2 && SameFloat(frame, w._dv_frame2) && SameFloat(rate, w._dv_rate);
    w._dv_motion2 = from;
    w._dv_frame2 = frame;
    w._dv_rate = rate;
    if (!same) _invalidate();
}

// Links from the motion that the last SetMotion replaced. If there was none, the source is null,
// which _calculateNodeMatrix treats as no link.
void DvObject3D::SetLink(PxFloat32 frame, PxFloat32 rate) { SetLink(_dv_motion_old, frame, rate); }

void DvObject3D::SetLink(PxFloat32 rate)
{
    // Acts only while no link source is set. A link already in place keeps its source, frame and
    // rate; use a longer form to change those.
    if (!_dv_model_work._dv_motion2) SetLink(_dv_motion_old, _dv_frame_old, rate);
}

void DvObject3D::ResetLink()
{
    if (!_dv_model_work._dv_motion2) return;
    _dv_model_work._dv_motion2 = nullptr;
    _invalidate();
}

// Once this buffer exists it changes the path of other methods: Calc goes through
// _calculateNodeMatrix, GetNodeMatrix can read from it, and entries receive it as their motion
// shot.
bool DvObject3D::_allocNodeMatrix()
{
    if (_dv_node_matrix) return true;
    DvModel* model = _dv_model_work._dv_model;
    if (!model) return false;
    _dv_node_matrix = SystemAlloc<DvMatrixShot>(DvMatrixShotGetSize(model));
    if (!_dv_node_matrix) return false;
    DvInitMatrixShot(_dv_node_matrix, model);
    return true;
}

// All or nothing: both postures and the node matrix buffer must exist, otherwise all three are
// released. Buffers already present are kept, so calling this for every frame, as SetMotionBlend
// does, does not allocate again.
bool DvObject3D::_allocLinkPosture()
{
    DvModel* model = _dv_model_work._dv_model;
    if (!model) return false;
    if (!_dv_link_trs) {
        _dv_link_trs = SystemAlloc<DvPostureShot>(DvPostureShotGetSize(model));
        if (_dv_link_trs) DvInitPostureShot(_dv_link_trs, model);
    }
    if (!_dv_link_trs_shot) {
        _dv_link_trs_shot = SystemAlloc<DvPostureShot>(DvPostureShotGetSize(model));
        if (_dv_link_trs_shot) {
            DvInitPostureShot(_dv_link_trs_shot, model);
            // Gives the starting posture defined contents taken from the model, before any
            // calculated posture has been copied into it.
            DvPostureShotMakeByModel(_dv_link_trs_shot, model);
        }
    }
    if (_dv_link_trs && _dv_link_trs_shot && _allocNodeMatrix()) return true;
    _freeLinkPosture();
    SystemFree(_dv_node_matrix);
    return false;
}

void DvObject3D::_freeLinkPosture()
{
    SystemFree(_dv_link_trs);
    SystemFree(_dv_link_trs_shot);
    // The flag says that the starting posture holds a reached pose. With that buffer gone, it must
    // not stay set.
    _dv_link_trs_effective = false;
}

void DvObject3D::SetHigherRankMotionLink(bool on)
{
    if (on) _allocLinkPosture();
    else _freeLinkPosture();
    // True only if the posture buffers were really obtained. With no model set, for example, the
    // allocation is refused and the flag stays false even though on was true.
    _dv_higher_rank_motion_link = on && _dv_link_trs;
}

void DvObject3D::SetMotionBlend(DvMotion* motion, PxFloat32 frame)
{
    // Blending works on postures, not on finished matrices, so the posture buffers have to be
    // there before the next calculation; without them _calculateNodeMatrix takes the direct path
    // and the blend motion is not used.
    SetHigherRankMotionLink(true);
    _dv_blend_motion = motion;
    _dv_blend_frame = frame;
    _invalidate();
}

void DvObject3D::SetMotionBlend(PxFloat32 frame)
{
    if (!_dv_blend_motion) return;
    SetHigherRankMotionLink(true);
    _dv_blend_frame = frame;
    _invalidate();
}

void DvObject3D::ResetMotionBlend()
{
    // Frees the posture buffers, so later calculations go from motion to matrices directly. The
    // node matrix buffer stays.
    SetHigherRankMotionLink(false);
    _dv_blend_motion = nullptr;
    _dv_blend_frame = 0.0f;
    _invalidate();
}

void DvObject3D::MakeHigherRankMotionLinkShot()
{
    if (!_dv_higher_rank_motion_link) return;
    _invalidate();
    _calculateNodeMatrix();
    if (_dv_model_work._dv_model && _dv_link_trs && _dv_link_trs_shot && _dv_link_trs_motion) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
        // Later links start from the posture just reached.
        std::memcpy(_dv_link_trs_shot->posture, _dv_link_trs->posture, sizeof(ZtPosture) * size_t(_dv_link_trs->num_node));
        _dv_link_trs_effective = true;
    }
}

// ---- [texture scroll] -----------------------------------------------------------------------
void DvObject3D::SetUvOffset(PxFloat32 u, PxFloat32 v) { SetUvOffset(-1, u, v); }

void DvObject3D::SetUvOffset(PxSint32 uvset, PxFloat32 u, PxFloat32 v)
{
    if (uvset >= DV_TEXTURE_LAYER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_BAD_TEXTURE_OFFSET_UVSET);
        return;
    }
    // Any negative set means every layer. Writing counts from 0: set 2 gives lo 2 and hi 3, so
    // only layer 2 changes, while -1 runs from 0 up to DV_TEXTURE_LAYER_NUM.
    const PxSint32 lo = uvset < 0 ? 0 : uvset, hi = uvset < 0 ? DV_TEXTURE_LAYER_NUM : uvset + 1;
    for (PxSint32 i = lo; i < hi; ++i) _dv_model_work._dv_u[i] = u, _dv_model_work._dv_v[i] = v;
}

void DvObject3D::GetUvOffset(PxFloat32* u, PxFloat32* v) const { GetUvOffset(0, u, v); }

// Reading counts layers from 1 (0 is also layer 0), unlike writing.
void DvObject3D::GetUvOffset(PxSint32 uvset, PxFloat32* u, PxFloat32* v) const
{
    PxFloat32 ru = 0.0f, rv = 0.0f;
    if (uvset >= 0 && uvset <= DV_TEXTURE_LAYER_NUM) {
        // Set 1 reads layer 0 and set 3 reads layer 2, the layer that SetUvOffset writes as set 2.
        // This is why DV_TEXTURE_LAYER_NUM itself is still accepted: it reads the last layer.
        const PxSint32 layer = uvset == 0 ? 0 : uvset - 1;
        ru = _dv_model_work._dv_u[layer];
        rv = _dv_model_work._dv_v[layer];
    } else {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_BAD_TEXTURE_OFFSET_UVSET);
    }
    // Written after a bad set as well, where both values are 0, so the caller never reads
    // leftovers. Either pointer may be null.
    if (u) *u = ru;
    if (v) *v = rv;
}

// Moves layers 0 and 1 only, unlike the SetUvOffset form without a set, which writes every layer.
void DvObject3D::AddUvOffset(PxFloat32 u, PxFloat32 v)
{
    for (PxSint32 i = 0; i < 2; ++i) _dv_model_work._dv_u[i] += u, _dv_model_work._dv_v[i] += v;
}

// Set 0 stands for the first two layers together. Higher sets count from 1 as in reading, so set 3
// adds to layer 2.
void DvObject3D::AddUvOffset(PxSint32 uvset, PxFloat32 u, PxFloat32 v)
{
    if (uvset == 0) return AddUvOffset(u, v);
    if (uvset < 1 || uvset > DV_TEXTURE_LAYER_NUM) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_BAD_TEXTURE_OFFSET_UVSET);
        return;
    }
    _dv_model_work._dv_u[uvset - 1] += u;
    _dv_model_work._dv_v[uvset - 1] += v;
}

// ---- [node matrices] ------------------------------------------------------------------------
PxSint32 DvObject3D::_calculateNodeMatrix()
{
    DvModel* model = _dv_model_work._dv_model;
    if (!model) return 0;
    const PxSint32 nodes = GetNodeCount();
    const bool rules = _dv_node_calculate && m_pNodeFlag;
    if (_dv_node_matrix_invalid) {
        if (!_allocNodeMatrix()) return 0;
        // The callback is a plain function with no object pointer, so the targets are handed over
        // through these statics. They must be set before any of the matrix builders below runs.
        s_pureTopTarget = &_dv_pure_top_node_matrix;
        s_ruleTarget = _dv_node_calculate;
        s_ruleTargetCount = _dv_node_calculate ? nodes : 0;
        DvCallbackSetModelFunction(&NodeCalculate);
        if (rules) {
            for (PxSint32 i = 0; i < nodes; ++i) {
                if (!_dv_node_calculate[i].CheckNeedCalculate()) continue;
                m_pNodeFlag[i].system_flag |= DV_OBJECT3D_NODE_CALLBACK;
                m_pNodeFlag[i].builtin_flag = reinterpret_cast<uintptr_t>(&_dv_node_calculate[i]);
            }
        }
        const DvEnvEntryModelWork& w = _dv_model_work;
        DvMatrixShot* nm = _dv_node_matrix;
        if (!w._dv_motion) {
            DvMatrixShotMakeByModel(nm, model, m_pNodeFlag);
        } else if (!w._dv_motion2) {
            if (_dv_link_trs) {
                // With posture buffers the pose is made in steps: posture from the motion, then
                // the blend motion worked into that same posture, then matrices from the result.
                // The node flags go in only at the last step, so rules act on the blended pose.
                DvPostureShotMakeByMotion(_dv_link_trs, model, w._dv_motion, w._dv_frame);
                if (_dv_blend_motion)
                    DvPostureShotMakeByMotionBlend(_dv_link_trs, model, _dv_link_trs, _dv_blend_motion, _dv_blend_frame);
                DvMatrixShotMakeByPostureShot(nm, model, _dv_link_trs, m_pNodeFlag);
            } else {
                DvMatrixShotMakeByMotion(nm, model, w._dv_motion, w._dv_frame, m_pNodeFlag);
            }
            // No link was used this time, so what an earlier link left behind must not be taken up
            // by a later one.
            _dv_link_trs_motion = nullptr;
            _dv_link_trs_effective = false;
        } else if (_dv_link_trs_effective && _dv_link_trs && _dv_link_trs_shot) {
            DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
            DvPostureShotMakeByPostureShotLink(_dv_link_trs, model, _dv_link_trs_shot, w._dv_motion, w._dv_frame,
                                               w._dv_rate);
            if (_dv_blend_motion)
                DvPostureShotMakeByMotionBlend(_dv_link_trs, model, _dv_link_trs, _dv_blend_motion, _dv_blend_frame);
            DvMatrixShotMakeByPostureShot(nm, model, _dv_link_trs, m_pNodeFlag);
        } else if (_dv_link_trs) {
            DvPostureShotMakeByMotionLink(_dv_link_trs, model, w._dv_motion2, w._dv_frame2, w._dv_motion, w._dv_frame,
                                          w._dv_rate);
            // Remembers that the posture now held came from a link; MakeHigherRankMotionLinkShot
            // requires this before it copies the posture.
            _dv_link_trs_motion = w._dv_motion;
            DvMatrixShotMakeByPostureShot(nm, model, _dv_link_trs, m_pNodeFlag);
        } else {
            DvMatrixShotMakeByMotionLink(nm, model, w._dv_motion2, w._dv_frame2, w._dv_motion, w._dv_frame, w._dv_rate,
                                         m_pNodeFlag);
        }
        _dv_node_matrix_invalid = false;
        DvCallbackSetModelFunction(nullptr);
        // The marks serve one calculation. Rules that are still active are marked again by the
        // loop above the next time.
        if (rules)
            for (PxSint32 i = 0; i < nodes; ++i) m_pNodeFlag[i].system_flag &= ~DV_OBJECT3D_NODE_CALLBACK;
    }
    // Outside the block for invalid matrices on purpose: a node hidden or shown since the last
    // calculation is picked up even when the matrices themselves are still current.
    if (_dv_node_matrix && _dv_nodeflag_work)
        std::memcpy(_dv_node_matrix->m_pFlag, _dv_nodeflag_work, sizeof(ZtNodeFlag) * size_t(_dv_node_matrix->m_nNode));
    return 1;
}

PxSint32 DvObject3D::Calc()
{
    DvModel* model = _dv_model_work._dv_model;
    if (!model) return 0;
    // The full path is taken once stored node matrices exist. Otherwise the matrices are written
    // straight into the object's own matrix shot, without rules or postures.
    if (_dv_node_matrix) return _calculateNodeMatrix();
    const QNS_OBJECT* obj = model->GetQnObject();
    if (!obj || !m_pMatrixShot) return 0;
    QNS_MATRIX* list = reinterpret_cast<QNS_MATRIX*>(m_pMatrixShot->m_pMtxList);
    if (DvMotion* mot = _dv_model_work._dv_motion) {
        // A motion that moves no node stands for the initial pose.
        if (!_dv_model_work._dv_motion2 &&
            !qnCalcMatrixListMotion(list, obj, mot->GetQnMotion(), _dv_model_work._dv_frame, nullptr))
            qnCalcMatrixList(list, obj, nullptr);
    } else {
        qnCalcMatrixList(list, obj, nullptr);
    }
    return 1;
}

// ---- [drawing] ----------------------------------------------------------------------------
bool DvObject3D::_setEntryTree(DvEnvEntryModel* parent, DvEnvEntryModel** first, DvEnvEntryModel** last,
                               const PxMatrix* matrices, PxSint32 n, const DvMotion** motions, PxFloat32* frames,
                               const DvDrawChain* chain, const DvMatrixShot** shots)
{
    DvEnv* env = DvEnvGet();
    // Walks depth first and adds each object before its children. For A with children B and C,
    // where B has a child D, the list becomes A, B, D, C, so a parent's entry always precedes
    // those that point to it through _dv_parent.
    for (DvObject3D* o = this; o; o = o->_dv_sibling) {
        if (o->_dv_node_matrix || o->_dv_node_calculate || o->_dv_child) {
            if (parent) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
            else o->_calculateNodeMatrix();
        } else if (o->_dv_nodeflag_work && o->m_pMatrixShot) {
            // With no stored node matrices, the hide flags go into the object's own matrix shot,
            // which the entry reaches through its copy of the model work.
            std::memcpy(o->m_pMatrixShot->m_pFlag, o->_dv_nodeflag_work,
                        sizeof(ZtNodeFlag) * size_t(o->m_pMatrixShot->m_nNode));
        }
        auto* e = static_cast<DvEnvEntryModel*>(DvEnv::_getEntryWork(sizeof(DvEnvEntryModel)));
        if (!e) return false;
        // A copy by value, so later changes to frame or texture offsets do not reach this entry.
        // The buffers behind its pointers are shared, as are the matrix, motion and frame arrays
        // below, so they must stay alive until the entry has been drawn.
        e->_dv_model_work = o->_dv_model_work;
        e->_dv_motion_shot = o->_dv_node_matrix;
        e->_dv_motion_array = motions;
        e->_dv_motion_frame_array = frames;
        e->_dv_matrix_array = matrices;
        e->_dv_matrix_array_number = n;
        e->_dv_draw_chain = chain;
        // Only entries of the top level take the caller's shots; children get null.
        e->_dv_matrix_shot_ptr_array = parent ? nullptr : shots;
        // The object's own type wins, then the environment's, and plain NORMAL if there is no
        // environment.
        const DvDrawType type = o->_dv_draw_type != DV_DRAW_TYPE_DEFAULT ? o->_dv_draw_type
                                : env                                    ? env->GetDrawType()
                                                                         : DV_DRAW_TYPE_NORMAL;
        e->_dv_draw_mode = type == DV_DRAW_TYPE_NODE_SORT ? ZT_DRAW_CONTORL_MODE_NODE_SORT : ZT_DRAW_CONTROL_MODE_NORMAL;
        // The object's own control parameters, stage textures included, count only when it has its
        // own draw type. With DV_DRAW_TYPE_DEFAULT the environment's are used, so a stage texture
        // set on such an object has no effect here.
        if (o->_dv_draw_type != DV_DRAW_TYPE_DEFAULT || !env) e->_dv_control_param = o->_dv_control_param;
        else e->_dv_control_param = *env->_getDrawControlParam();
        e->_dv_ext_param = nullptr;
        e->_dv_ext_param_size = 0;
        if (o->_dv_ext_param && o->_dv_ext_param_size > 0) {
            void* copy = DvEnv::_getEntryWork(size_t(o->_dv_ext_param_size));
            if (!copy) return false;
            // The block is copied into entry work, so the caller may change or release its own
            // after the draw call. A null pointer or a size of 0 or less leaves the entry without
            // one.
            std::memcpy(copy, o->_dv_ext_param, size_t(o->_dv_ext_param_size));
            e->_dv_ext_param = copy;
            e->_dv_ext_param_size = o->_dv_ext_param_size;
        }
        e->_dv_parent = parent;
        e->_dv_next = nullptr;
        // Appends through the shared first and last pointers, which the recursion passes on, so
        // the whole tree ends up in one list.
        if (*last) (*last)->_dv_next = e;
        else *first = e;
        *last = e;
        if (o->_dv_child &&
            !o->_dv_child->_setEntryTree(e, first, last, matrices, n, motions, frames, chain, nullptr))
            return false;
    }
    return true;
}

// Records entries and leaves the drawing to the callback set at the end. Every path returns 0, and
// so do the public draw methods built on it, so the result does not tell whether anything was
// recorded.
PxSint32 DvObject3D::_drawMain(__DrawType type, const PxMatrix* matrices, PxSint32 n, const DvMotion** motions,
                               PxFloat32* frames, const DvDrawChain* chain, const DvMatrixShot** shots)
{
    DvEnv* env = DvEnvGet();
    DvModel* model = _dv_model_work._dv_model;
    if (!env || !model) return 0;
    if (model->GetType() != DV_CONTAINER_TYPE_USER) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_MODEL_BAD_TYPE);
        return 0;
    }
#if PX_DEBUG
    if (s_drawDebugFunc) s_drawDebugFunc(this);
#endif
    // The debug function above is called for other draw types too; only the normal one records
    // entries.
    if (type != _DRAW_NORMAL) return 0;
    DvQmkEnvEntry* entry = env->_getDvQmkEntryObject();
    if (!entry) return 0;
    DvEnvEntryModel* first = nullptr;
    DvEnvEntryModel* last = nullptr;
    // Out of entry work: the entry keeps no callback and draws nothing.
    if (_setEntryTree(nullptr, &first, &last, matrices, n, motions, frames, chain, shots) && first)
        entry->_setDrawCallback(&_dvEntryDrawModel, first);
    return 0;
}

PxSint32 DvObject3D::Draw()
{
    if (!_dv_model_work._dv_model) return 0;
    return _drawMain(_DRAW_NORMAL, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
}

PxSint32 DvObject3D::Draw(const PxVector* position, const PxRotation* rotation, const PxVector* scale)
{
    DvEnv* env = DvEnvGet();
    if (!_dv_model_work._dv_model || !env) return 0;
    // The placement is worked into the pushed matrix and lasts for this call. If the push fails
    // nothing is drawn, and the pop is skipped as well, which keeps the stack balanced.
    if (PxMatrix* m = env->PushMatrix()) {
        if (position) ZtTranslateMatrix(m, m, position);
        if (rotation) ZtRotateMatrixXYZ(m, m, rotation->x, rotation->y, rotation->z);
        if (scale) ZtScaleMatrix(m, m, scale);
        _drawMain(_DRAW_NORMAL, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
        env->PopMatrix();
    }
    return 0;
}

PxSint32 DvObject3D::Draw(const PxMatrix* m)
{
    DvEnv* env = DvEnvGet();
    if (!_dv_model_work._dv_model || !env) return 0;
    if (PxMatrix* cur = env->PushMatrix()) {
        // A null matrix leaves the pushed one as it is, so the object is drawn as by Draw without
        // parameters.
        if (m) ZtMulMatrix(cur, cur, m);
        _drawMain(_DRAW_NORMAL, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
        env->PopMatrix();
    }
    return 0;
}

PxSint32 DvObject3D::DrawMultitude(const PxMatrix* matrices, PxSint32 n)
{
    if (!_dv_model_work._dv_model) return 0;
    return _drawMain(_DRAW_NORMAL, matrices, n, nullptr, nullptr, nullptr, nullptr);
}

PxSint32 DvObject3D::DrawMultiMotion(const PxMatrix* matrices, PxSint32 n, const DvMotion** motions,
                                     PxFloat32* frames)
{
    if (!_dv_model_work._dv_model) return 0;
    return _drawMain(_DRAW_NORMAL, matrices, n, motions, frames, nullptr, nullptr);
}

PxSint32 DvObject3D::DrawMultiMatrixShot(const PxMatrix* matrices, const DvMatrixShot** shots, PxSint32 n)
{
    if (!_dv_model_work._dv_model) return 0;
    return _drawMain(_DRAW_NORMAL, matrices, n, nullptr, nullptr, nullptr, shots);
}

PxSint32 DvObject3D::DrawChain(const DvDrawChain* chain)
{
    if (!_dv_model_work._dv_model) return 0;
    return _drawMain(_DRAW_NORMAL, nullptr, 0, nullptr, nullptr, chain, nullptr);
}

// Issues the GL calls at once instead of recording an entry, so it needs a current context.
// Motion, link, rules and hide flags play no part.
void DvObject3D::DrawDirectInitialPose(PxMatrix* m, QNF_DRAWOBJ flags)
{
    DvModel* model = _dv_model_work._dv_model;
    const QNS_OBJECT* obj = model ? model->GetQnObject() : nullptr;
    if (!obj) return;
    if (DvTexture* tex = _dv_model_work._dv_texture) tex->_setup(PX_TRUE);
    // The constant must be 64 bits wide: bit 33 is 8589934592, which does not fit in a 32-bit
    // integer.
    if (obj->fType & 0x10u) flags |= 1ull << 33;   // vertex blending in the shader
    qnDrawObjectInitialPose(obj, reinterpret_cast<const QNS_MATRIX*>(m), nullptr, 0x307, flags);
    // Sends the commands issued so far on to GL without waiting for them to finish.
    glFlush();
}
