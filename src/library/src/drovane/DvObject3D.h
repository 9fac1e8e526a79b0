// DvObject3D: the drawable instance of a model. It binds a model with its
// motion and frame, a second motion linked from, a blend motion, a texture,
// a morph or morph motion, texture scroll per layer, user-sampler textures
// and per-node state (hide flags, node rules, node matrices calculated on
// the processor), and during the Draw pass records one model draw entry in
// the current render environment. The model, motions, texture and morphs are
// borrowed; every buffer is owned and lives in the system heap.
#pragma once
#include "DvContainer.h"
#include "DvEnv.h"
#include "DvEnvEntryModel.h"
#include "DvMatrixShot.h"
#include "PxMathTypes.h"
#include "PxTypes.h"

class DvModel;
class DvMotion;
class DvTexture;
class DvTextureSurface;
class DvTextureUnit;
class DvMorph;
class DvMorphMotion;
struct DvDrawChain;

// The rule applied to a node's matrix M with the rule's matrix R (the
// translation is the fourth column).
enum DvObject3DNodeCalculateType : PxSint32 {
    DV_OBJECT3D_NODE_CALCULATE_TYPE_NON                 = -1,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_MULTIPLY            = 0,    // M = M R
    DV_OBJECT3D_NODE_CALCULATE_TYPE_SET                 = 1,    // M = R
    DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_TRANSLATE       = 2,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_SET_ROTATE          = 3,    // the first three columns
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE     = 4,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_ROTATE        = 5,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_XY  = 6,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_YZ  = 7,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_ZX  = 8,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_X   = 9,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Y   = 10,
    DV_OBJECT3D_NODE_CALCULATE_TYPE_ERASE_TRANSLATE_Z   = 11,
};

struct DvObject3DNodeCalculateData {
    DvObject3DNodeCalculateType Type;
    PxMatrix                    Matrix;
    void Init();
    bool CheckNeedCalculate() const { return Type != DV_OBJECT3D_NODE_CALCULATE_TYPE_NON; }
    // Applies the rule to m; any other type leaves it unchanged.
    void Apply(PxMatrix* m) const;
};

constexpr PxUint32 DV_OBJECT3D_NODE_CALLBACK = 0x40000;   // system_flag: the node goes to the model function

class DvObject3D : public DvContainer {
public:
    enum __DrawType : PxSint32 { _DRAW_NORMAL = 0 };

    DvObject3D();
    explicit DvObject3D(DvModel* model);
    DvObject3D(DvModel* model, DvMotion* motion);
    DvObject3D(DvModel* model, DvTexture* texture);
    DvObject3D(DvModel* model, DvMotion* motion, DvTexture* texture);
    // Shares other's model, motion and texture and is drawn as a duplicate.
    explicit DvObject3D(DvObject3D* other);
    ~DvObject3D() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void*, void*) override {}

    // ---- binding ----
    void      Set(DvModel* model, DvMotion* motion, DvTexture* texture);
    void      SetModel(DvModel* model);
    // Remembers the current motion and frame first, also for the same motion.
    void      SetMotion(DvMotion* motion);
    void      SetFrameMotion(PxFloat32 frame);
    void      SetFrameMorphMotion(PxFloat32 frame) { _dv_model_work._dv_frame_morph_motion = frame; }
    PxFloat32 GetFrameMotion() const { return _dv_model_work._dv_frame; }
    PxFloat32 GetFrameMotionMax() const;
    PxFloat32 GetFrameMorphMotionMax() const;
    void      SetTexture(DvTexture* texture);
    void      SetTextureSurfaceNumber(PxSint32 n) { _dv_model_work._dv_texture_surface_number = n; }
    PxSint32  GetTextureSurfaceNumber() const { return _dv_model_work._dv_texture_surface_number; }
    // Both need a model; each clears the other.
    void      SetMorph(DvMorph* morph);
    void      SetMorphMotion(DvMorphMotion* morphMotion);
    DvModel*       GetModel() const { return _dv_model_work._dv_model; }
    DvMotion*      GetMotion() const { return _dv_model_work._dv_motion; }
    DvTexture*     GetTexture() const { return _dv_model_work._dv_texture; }
    DvQnTree*      GetNodeFlag() const { return m_pNodeFlag; }
    DvQnMatrixShot* GetMatrixShot() const { return m_pMatrixShot; }
    bool           IsDuplicated() const { return m_bDuplicated; }
    const DvEnvEntryModelWork& GetModelWork() const { return _dv_model_work; }

    // ---- user-sampler textures: stage 0..5, else reported and 0; success 1 ----
    PxSint32 SetStageTextureSurface(PxSint32 stage, DvTextureSurface* surface);
    PxSint32 SetStageTextureUnit(PxSint32 stage, DvTextureUnit* unit);
    // n in 0 .. surface count - 1, else DV_ERRNO_TEXTURE_INDEX and 0.
    PxSint32 SetStageTexture(PxSint32 stage, DvTexture* texture, PxSint32 n);
    DvTextureUnit* GetStageTextureUnit(PxSint32 stage) const;   // null outside 0..5

    // ---- node queries ----
    PxSint32 GetNodeCount() const;
    // Motion at the frame, else the calculated matrix, else the initial pose.
    // No model or a bad node: out (when given) = identity, 0.
    PxSint32 GetNodeMatrix(PxMatrix* out, PxSint32 node);
    PxSint32 GetNodeInfomation(PxMatrix* out, PxSint32 node) { return GetNodeMatrix(out, node); }
    PxSint32 GetNodeConverted(PxMatrix* out, const PxVector* position, const PxRotation* rotation,
                              const PxVector* scale, PxSint32 node);
    PxSint32 GetNodeConverted(PxMatrix* out, const PxMatrix* coordinate, PxSint32 node);
    void     GetNodePureTopMatrix(PxMatrix* out);
    // Hands in node matrices 0 .. count - 1, drawn as they stand until the pose changes.
    PxSint32 CopyNodeMatrix(const PxMatrix* matrices, PxSint32 count);

    // ---- node rules ----
    // The node's rule matrix to fill in; null for a bad node or no memory.
    PxMatrix* GetNodeCalculateMatrix(PxSint32 node, bool unit, DvObject3DNodeCalculateType type);
    // A node outside the range is ignored; invalid only when the type changes.
    void      SetNodeCalculateMatrixType(PxSint32 node, DvObject3DNodeCalculateType type);
    void      ResetNodeCalculateMatrixType(PxSint32 node) { SetNodeCalculateMatrixType(node, DV_OBJECT3D_NODE_CALCULATE_TYPE_NON); }
    void      ResetNodeCalculateMatrixTypeAll();

    // ---- node hide and callbacks ----
    PxSint32 SetNodeHide(PxSint32 node, bool hide);
    // param reaches the model function as the node's builtin_flag: wide enough for an address.
    PxSint32 AddCallback(PxSint32 node, uintptr_t param);
    PxSint32 DeleteAllCallback();

    // ---- motion link and blend ----
    void SetLink(const DvMotion* from, PxFloat32 frame, PxFloat32 rate);   // rate clamped to 0 .. 1 (NaN: 0)
    void SetLink(PxFloat32 frame, PxFloat32 rate);
    void SetLink(PxFloat32 rate);   // nothing while a link runs
    void ResetLink();
    void SetHigherRankMotionLink(bool on);
    bool GetHigherRankMotionLink() const { return _dv_higher_rank_motion_link; }
    void SetMotionBlend(DvMotion* motion, PxFloat32 frame);
    void SetMotionBlend(PxFloat32 frame);
    void ResetMotionBlend();
    void MakeHigherRankMotionLinkShot();

    // ---- texture scroll: 20 layers ----
    void SetUvOffset(PxFloat32 u, PxFloat32 v);
    void SetUvOffset(PxSint32 uvset, PxFloat32 u, PxFloat32 v);   // negative: every layer
    void GetUvOffset(PxFloat32* u, PxFloat32* v) const;
    void GetUvOffset(PxSint32 uvset, PxFloat32* u, PxFloat32* v) const;   // 1..20 read layer uvset - 1
    void AddUvOffset(PxFloat32 u, PxFloat32 v);                           // layers 0 and 1
    void AddUvOffset(PxSint32 uvset, PxFloat32 u, PxFloat32 v);

    // ---- drawing: each records one model entry in the current environment; 0 ----
    PxSint32 Draw();
    PxSint32 Draw(const PxVector* position, const PxRotation* rotation, const PxVector* scale);
    PxSint32 Draw(const PxMatrix* m);
    PxSint32 DrawMultitude(const PxMatrix* matrices, PxSint32 n);
    PxSint32 DrawMultiMotion(const PxMatrix* matrices, PxSint32 n, const DvMotion** motions, PxFloat32* frames);
    PxSint32 DrawMultiMatrixShot(const PxMatrix* matrices, const DvMatrixShot** shots, PxSint32 n);
    PxSint32 DrawChain(const DvDrawChain* chain);
    // Draws at once, outside the environments.
    void     DrawDirectInitialPose(PxMatrix* m, QNF_DRAWOBJ flags);

    PxSint32 Calc();
    void     Post() {}

    // Node matrices on the processor; 0 without a model or memory.
    PxSint32 _calculateNodeMatrix();
    bool     _isNodeMatrixInvalid() const { return _dv_node_matrix_invalid; }
    DvMatrixShot* _getNodeMatrix() const { return _dv_node_matrix; }

private:
    void _init();
    void _freeModelBuffers();
    bool _allocNodeMatrix();
    bool _allocLinkPosture();
    void _freeLinkPosture();
    DvObject3DNodeCalculateData* _allocNodeCalculate();
    ZtNodeFlag* _allocNodeFlagWork();
    void _invalidate() { _dv_node_matrix_invalid = true; }
    PxSint32 _drawMain(__DrawType type, const PxMatrix* matrices, PxSint32 n, const DvMotion** motions,
                       PxFloat32* frames, const DvDrawChain* chain, const DvMatrixShot** shots);
    // Links this object, its children and its siblings behind *last; false
    // when the entry work ran out.
    bool _setEntryTree(DvEnvEntryModel* parent, DvEnvEntryModel** first, DvEnvEntryModel** last,
                       const PxMatrix* matrices, PxSint32 n, const DvMotion** motions, PxFloat32* frames,
                       const DvDrawChain* chain, const DvMatrixShot** shots);

    DvEnvEntryModelWork          _dv_model_work;
    DvDrawControlParam           _dv_control_param;
    DvObject3D*                  _dv_parent;
    DvObject3D*                  _dv_child;
    DvObject3D*                  _dv_sibling;
    DvDrawType                   _dv_draw_type;
    void*                        _dv_ext_param;
    PxSint32                     _dv_ext_param_size;
    bool                         _dv_higher_rank_motion_link;
    DvMotion*                    _dv_blend_motion;
    PxFloat32                    _dv_blend_frame;
    DvMotion*                    _dv_motion_old;
    PxFloat32                    _dv_frame_old;
    DvMatrixShot*                _dv_node_matrix;
    bool                         _dv_node_matrix_invalid;
    DvPostureShot*               _dv_link_trs;
    DvPostureShot*               _dv_link_trs_shot;
    const DvMotion*              _dv_link_trs_motion;
    bool                         _dv_link_trs_effective;
    ZtNodeFlag*                  _dv_nodeflag_work;
    DvObject3DNodeCalculateData* _dv_node_calculate;
    PxMatrix                     _dv_pure_top_node_matrix;
    bool                         m_bDuplicated;
    DvQnPliableObj*              m_pPliableobj;   // no operation makes one
    DvQnMatrixShot*              m_pMatrixShot;
    DvQnTree*                    m_pNodeFlag;
};

// Called with the object at every draw that passes the model check; null
// switches it off. Debug configuration only.
#if PX_DEBUG
void SetDvObject3dDrawDebugFunc(void (*func)(DvObject3D*));
#endif
