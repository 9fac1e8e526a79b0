// Model draw entries: the chain of model records a 3D object fills into the
// frame's entry work, the entry's draw callback that picks, for each record
// and render phase, the parts to draw and the member of the draw family, and
// the draw family itself (pose, motion, link, instanced, matrix shot, morph).
#pragma once
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvQnObject.h"
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ZtContext.h"

class DvModel;
class DvMotion;
class DvTexture;
class DvMorph;
class DvMorphMotion;
class DvQmkEnvEntry;
struct DvDrawChain;

constexpr PxSint32 DV_TEXTURE_LAYER_NUM = 20;

// The model and its animation, as a 3D object keeps it and every draw copies it.
struct DvEnvEntryModelWork {
    PxUint32          _dv_light_switch;             // lights on, one bit each; 1023 = all ten
    DvModel*          _dv_model;
    DvTexture*        _dv_texture;
    DvMotion*         _dv_motion;
    PxFloat32         _dv_frame;
    PxSint32          _dv_texture_surface_number;   // below 0: the texture's own choice
    DvMorph*          _dv_morph;
    DvMorphMotion*    _dv_morph_motion;
    PxFloat32         _dv_frame_morph_motion;
    const DvMotion*   _dv_motion2;                  // the motion blended from
    PxFloat32         _dv_frame2;
    PxFloat32         _dv_rate;                     // 0 .. 1
    PxFloat32         _dv_u[DV_TEXTURE_LAYER_NUM];  // texture scroll per layer
    PxFloat32         _dv_v[DV_TEXTURE_LAYER_NUM];
    DvQnMatrixShot*   _dv_qn_matrixshot;            // where the draw calculates the pose
    DvQnTree*         _dv_qn_nodeflag;
    DvQnPliableObj*   _dv_qn_pliableobj;
    bool              _dv_qn_duplicatedobj;         // the object is drawn as a duplicate
};

// One model record of an entry's chain, in the frame's entry work.
struct DvEnvEntryModel {
    DvEnvEntryModelWork   _dv_model_work;
    DvDrawControlParam    _dv_control_param;
    DvEnvEntryModel*      _dv_next;                 // drawn with the same entry
    DvEnvEntryModel*      _dv_parent;
    ZtDrawControlMode     _dv_draw_mode;            // ZT_DRAW_CONTORL_MODE_NODE_SORT: node-sorted pose
    DvMatrixShot*         _dv_motion_shot;          // precomputed node matrices, or null
    const DvMotion**      _dv_motion_array;         // per instance
    PxFloat32*            _dv_motion_frame_array;
    const PxMatrix*       _dv_matrix_array;         // per-instance placements
    PxSint32              _dv_matrix_array_number;
    const DvDrawChain*    _dv_draw_chain;
    const DvMatrixShot**  _dv_matrix_shot_ptr_array;
    void*                 _dv_ext_param;
    PxSint32              _dv_ext_param_size;
};

// The model entry's draw callback: every record of the chain, for phase 1
// (opaque) or 2 (translucent). True.
PxUint32 _dvEntryDrawModel(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase);
// The parts (draw-type bits 0-2) a record draws in a phase under the
// entry's control flags, from the object's type bits.
PxUint32 _dvEntryModelDrawParts(PxUint32 objectType, PxUint32 control, PxUint32 phase);
// The bounding sphere (node space) of the model of a model entry's first
// record; false for an entry that holds no model.
bool _dvEntryModelBounds(const DvQmkEnvEntry* entry, PxVector* centre, PxFloat32* radius);

// ---- the draw family: each takes the record and the entry's draw matrix ----
void DvDrawModel(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotionLink(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawModelMultitude(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawModelMultiMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawModelMultiMatrixShot(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawModelChain(DvEnvEntryModel* e, const PxMatrix* m);   // not implemented
void DvDrawMatrixShot(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawModelMorph(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotionMorph(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotionLinkMorph(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMatrixShotMorph(DvEnvEntryModel* e, const PxMatrix* m);   // not implemented
void DvDrawModelMorphMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotionMorphMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMotionLinkMorphMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawMatrixShotMorphMotion(DvEnvEntryModel* e, const PxMatrix* m);
// Collision models are not drawn: each reports DV_ERRNO_NOT_IMPLEMENTED.
void DvDrawCollisionModel(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawCollisionMotion(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawCollisionMotionLink(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawCollisionModelMultitude(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawCollisionModelChain(DvEnvEntryModel* e, const PxMatrix* m);
void DvDrawCollisionMatrixShot(DvEnvEntryModel* e, const PxMatrix* m);

// The texture the next model draw binds; number -1 = the whole list.
void DvDrawSetTexture(DvTexture* texture);
void DvDrawSetTextureNum(DvTexture* texture, PxSint32 number);
// Models requested and culled by the view test since the last reset.
void DvDrawModel_ResetCullingInfo();
void DvDrawModel_GetCullingInfo(PxSint32* requested, PxSint32* culled);
