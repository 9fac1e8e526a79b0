// DvModel and DvMotion: the engine resources for one graphics-library model
// and one motion (node motion, or a material motion animating a model's
// materials). Both are containers: made from a file image (their own copy of
// it in the object heap, read within its byte count) and released with
// Destroy. A model wraps its object in a DvQnObject, a motion its record in a
// DvQnMotion.
#pragma once
#include "DvContainer.h"
#include "DvQnObject.h"
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "harw/DvQnBinChunk.h"

enum DvModelType : PxSint32 {
    DV_MODEL_TYPE_NONE          = 0,
    DV_MODEL_TYPE_NORMAL        = 1,
    DV_MODEL_TYPE_VOLUME        = 2,
    DV_MODEL_TYPE_SHADOW_VOLUME = 3,
    DV_MODEL_TYPE_COLLISION     = 4,
};

enum DvMotionLoopType : PxSint32 {
    DV_MOTION_LOOP_TYPE_NONE = 0,
};

class DvMotion;

constexpr PxSint32 DV_MODEL_UV_NUM = 20;

class DvModel : public DvContainer {
public:
    // From a file image of size bytes; bModelBindGL binds GL buffer objects.
    DvModel(void* chunk, PxUint32 size, bool bModelBindGL);
    // Material-motion copy of model's object, animated by matMotion; model
    // must outlive the copy.
    DvModel(DvModel* model, DvMotion* matMotion);
    // Plain copy of model's object; model must outlive the copy.
    explicit DvModel(DvModel* model);
    ~DvModel() override;

    void     PreMoveChunk(void*, const void*) override {}
    void     PostMoveChunk(const void*, void*) override {}
    PxUint32 GetVersion() const override { return 0; }

    DvQnObject* _getHandle() const { return _dv_handle; }
    DvQnObject* __getHandle() const { return _dv_handle; }
    QNS_OBJECT* GetQnObject() const;   // null without an enabled wrapper
    PxSint32    GetNodeCount() const { return _dv_node_count; }
    PxFloat32   GetRadius() const;
    PxUint32    GetVertexNum() const;
    // False when this model is not a material-motion copy.
    bool     ExecMaterialMotion(const DvMotion* mot, PxFloat32 frame);
    PxSint32 SearchNode(PxUint32 name) const { return (void)name, 0; }

    DvModelType GetModelType() const { return _dv_model_type; }
    void        SetModelType(DvModelType type) { _dv_model_type = type; }
    PxFloat32   GetU(PxSint32 i) const { return _dv_u[i]; }
    PxFloat32   GetV(PxSint32 i) const { return _dv_v[i]; }

private:
    void clearFields();

    DvQnObject* _dv_handle;
    bool        _dv_handle_enable;
    DvModelType _dv_model_type;
    PxSint32    _dv_node_count;
    PxFloat32   _dv_u[DV_MODEL_UV_NUM];
    PxFloat32   _dv_v[DV_MODEL_UV_NUM];
    PxFloat32   _dv_lod_key[3];
    bool        _dv_collision_enable;
};

class DvMotion : public DvContainer {
public:
    DvMotion(void* chunk, PxUint32 size);
    // Wraps a record that lives elsewhere (not copied, not owned).
    explicit DvMotion(QNS_MOTION* pQnMot);
    ~DvMotion() override;

    void     PreMoveChunk(void*, const void*) override {}
    void     PostMoveChunk(const void*, void*) override {}
    PxUint32 GetVersion() const override { return 0; }

    DvQnMotion* _getHandle() const { return _dv_handle; }
    QNS_MOTION* GetQnMotion() const;   // null without an enabled wrapper
    PxFloat32   GetMaxMotionFrame() const;
    PxFloat32   GetStartMotionFrame() const;
    // Always 0; DV_ERRNO_NOT_IMPLEMENTED for an enabled motion.
    DvMotionLoopType GetMotionLoopType() const;
    // Node num_node of model's object under this motion at frame, without a
    // base matrix. Always true.
    bool GetLocalMatrix(PxMatrix* dst, const DvModel* model, PxFloat32 frame, PxSint32 num_node) const;

private:
    DvQnMotion* _dv_handle;
    bool        _dv_handle_enable;
};
