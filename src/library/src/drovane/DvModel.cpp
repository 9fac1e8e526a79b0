// Model and motion containers.
#include "DvModel.h"
#include "DvNotify.h"
#include "Matrix/qnMatrixPalette.h"

#include <cstring>

namespace {
// Models and motions here are containers around a library wrapper: a model owns a DvQnObject, a
// motion a DvQnMotion. The constructors set the tag, give up if the container already has an
// error, then create the wrapper, raise the enable flag and mark the container Ready last. The
// accessors go through both the handle and the flag, so a container that stopped halfway answers
// null, zero or false instead of reaching a missing wrapper.
constexpr PxUint32 kModelTag = PX_TAG('D', 'M', 'D', 'L');
constexpr PxUint32 kMotionTag = PX_TAG('D', 'M', 'O', 'T');
}  // namespace

// ---- model ----------------------------------------------------------------------

void DvModel::clearFields()
{
    SetTag(kModelTag);
    _dv_handle = nullptr;
    _dv_handle_enable = false;
    _dv_model_type = DV_MODEL_TYPE_NONE;
    _dv_node_count = 0;
    std::memset(_dv_u, 0, sizeof(_dv_u));
    std::memset(_dv_v, 0, sizeof(_dv_v));
    std::memset(_dv_lod_key, 0, sizeof(_dv_lod_key));
    _dv_collision_enable = false;
}

DvModel::DvModel(void* chunk, PxUint32 size, bool bModelBindGL) : DvContainer(chunk, size)
{
    // Comes before the early returns: the destructor and the accessors read the handle and its
    // flag even when construction stops on the next line.
    clearFields();
    if (CheckError() || !GetChunk()) return;
    _dv_handle = new DvQnObject(GetChunk(), DvQnGetResourceSize(GetChunk(), size), bModelBindGL);
    _dv_handle_enable = true;
    // An image without an object (another kind of file, or a bad object
    // record) is no model: it keeps its wrapper for the clean-up but is
    // never Ready.
    if (!_dv_handle->GetObject()) {
        SetError();
        return;
    }
    SetType(DV_CONTAINER_TYPE_USER);
    // Taken from the object, so it must follow the null check above; GetNodeCount then answers
    // without touching the wrapper.
    _dv_node_count = _dv_handle->GetObject()->nNode;
    SetTTL(1);
    SetReady();
}

DvModel::DvModel(DvModel* model, DvMotion* matMotion) : DvContainer(nullptr)
{
    clearFields();
    if (CheckError()) return;
    // Either argument may be null and is then passed on as a null wrapper; if no object results,
    // the node count below becomes 0.
    _dv_handle = new DvQnObject(model ? model->_getHandle() : nullptr, matMotion ? matMotion->_getHandle() : nullptr);
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_USER);
    _dv_node_count = _dv_handle->GetObject() ? _dv_handle->GetObject()->nNode : 0;
    SetTTL(1);
    SetReady();
}

DvModel::DvModel(DvModel* model) : DvContainer(nullptr)
{
    clearFields();
    if (CheckError()) return;
    if (model && model->GetQnObject()) {
        _dv_handle = new DvQnObject(static_cast<const QNS_OBJECT*>(model->GetQnObject()));
        _dv_handle_enable = true;
    }
    // A null source, or one without an object, ends here: no wrapper, node count 0 and never
    // Ready.
    if (!_dv_handle_enable) return;
    SetType(DV_CONTAINER_TYPE_USER);
    _dv_node_count = _dv_handle->GetObject() ? _dv_handle->GetObject()->nNode : 0;
    SetTTL(1);
    SetReady();
}

DvModel::~DvModel()
{
    if (_dv_handle_enable) {
        // The flag guards the delete, so a model whose constructor returned before making a
        // wrapper has nothing to release.
        _dv_handle_enable = false;
        delete _dv_handle;
        _dv_handle = nullptr;
    }
}

QNS_OBJECT* DvModel::GetQnObject() const { return _dv_handle && _dv_handle_enable ? _dv_handle->GetObject() : nullptr; }

PxFloat32 DvModel::GetRadius() const
{
    const QNS_OBJECT* obj = GetQnObject();
    return obj ? obj->Radius : 0.0f;
}

PxUint32 DvModel::GetVertexNum() const { return _dv_handle && _dv_handle_enable ? _dv_handle->GetVertexNum() : 0; }

bool DvModel::ExecMaterialMotion(const DvMotion* mot, PxFloat32 frame)
{
    if (!_dv_handle || !_dv_handle_enable) return false;
    return _dv_handle->ExecMaterialMotion(mot ? mot->_getHandle() : nullptr, frame) != QNE_FALSE;
}

// ---- motion ---------------------------------------------------------------------

DvMotion::DvMotion(void* chunk, PxUint32 size) : DvContainer(chunk, size), _dv_handle(nullptr), _dv_handle_enable(false)
{
    SetTag(kMotionTag);
    if (CheckError() || !GetChunk()) return;
    _dv_handle = new DvQnMotion(GetChunk(), DvQnGetResourceSize(GetChunk(), size));
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_USER);
    SetTTL(0);
    SetReady();
}

DvMotion::DvMotion(QNS_MOTION* pQnMot) : DvContainer(nullptr), _dv_handle(nullptr), _dv_handle_enable(false)
{
    SetTag(kMotionTag);
    if (CheckError()) return;
    // Only the wrapper belongs to this motion; the destructor deletes it, while pQnMot must stay
    // valid as long as the motion is used.
    _dv_handle = new DvQnMotion(pQnMot);
    _dv_handle_enable = true;
    SetType(DV_CONTAINER_TYPE_USER);
    SetTTL(0);
    SetReady();
}

DvMotion::~DvMotion()
{
    if (_dv_handle_enable) {
        delete _dv_handle;
        _dv_handle = nullptr;
        _dv_handle_enable = false;
    }
}

QNS_MOTION* DvMotion::GetQnMotion() const { return _dv_handle && _dv_handle_enable ? _dv_handle->GetMotion() : nullptr; }

PxFloat32 DvMotion::GetMaxMotionFrame() const
{
    return _dv_handle && _dv_handle_enable ? _dv_handle->GetMaxMotionFrame() : 0.0f;
}

PxFloat32 DvMotion::GetStartMotionFrame() const
{
    return _dv_handle && _dv_handle_enable ? _dv_handle->GetStartMotionFrame() : 0.0f;
}

DvMotionLoopType DvMotion::GetMotionLoopType() const
{
    // In a debug build this report is at the default trap level, so it raises the trap signal
    // before the return is reached.
    if (_dv_handle_enable) DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    return DV_MOTION_LOOP_TYPE_NONE;
}

bool DvMotion::GetLocalMatrix(PxMatrix* dst, const DvModel* model, PxFloat32 frame, PxSint32 num_node) const
{
    const QNS_OBJECT* obj = model ? model->GetQnObject() : nullptr;
    const QNS_MOTION* mot = GetQnMotion();
    // A motion that moves no node leaves the node where the initial pose has it.
    auto* out = reinterpret_cast<QNS_MATRIX*>(dst);
    // The order of the tests matters: without a motion the motion call is skipped, and when that
    // call returns zero the initial-pose call fills the same matrix. A null dst or a model without
    // an object writes nothing.
    if (dst && obj && (!mot || !qnCalcNodeMatrixMotion(out, obj, num_node, mot, frame, nullptr)))
        qnCalcNodeMatrix(out, obj, num_node, nullptr);
    return true;
}
