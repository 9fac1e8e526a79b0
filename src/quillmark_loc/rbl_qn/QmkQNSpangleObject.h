// The skinned model renderable (id 0, tag "QBOB"): draws a graphics-library
// model posed by a node motion (optionally blended from the previous one),
// deformed by a morph motion, with animated materials, texture-surface
// swapping, UV offsets, material colour and blend overrides, user uniforms and
// samplers, shadow-map passes and instanced drawing. Resources come through
// AttachResource; the work arrays are the model resource's, shared by every
// renderable of that model.
#pragma once
#include "Draw/qnTexture.h"
#include "Node/qnMotion.h"
#include "Node/qnObject.h"
#include "QmkEssence.h"
#include "QmkSpangleBase.h"

class QmkQNSpangleObject;
typedef void (*QmkObjectCallback)(QmkQNSpangleObject* object, void* arg);

struct ObjectUserUniformElement {
    QmBool   bSetFlag;
    QmVector Vector;
};

constexpr QmUint32 QMK_OBJECT_UV_LAYERS = 8;
constexpr QmUint32 QMK_OBJECT_USER_SAMPLERS = 6;

class QmkQNSpangleObject : public QmkSpangleObject {
public:
    QmkQNSpangleObject();  // tag "QBOB", draw action 2, user uniforms of the shader configuration
    ~QmkQNSpangleObject() override;  // what it owns; the model resource's arrays stay

    // By the resource's tag: "QXOB" model, "QXMO" motion, "QXMT" morph targets
    // (after a model), "TEX " textures. Any other prints the not-implemented
    // report and gives 0.
    QmUint32  AttachResource(QmkEssenceBase* resource) override;
    QmFloat32 GetDistanceToCamera(QmkCamera* camera) override;   // 0 for null
    QmFloat32 GetZDistanceToCamera(QmkCamera* camera) override;  // depth of the bounding-sphere centre; 0 behind
    // Model-space node matrix at the node-motion frame (bind pose without a
    // motion); 0 and the identity for 0xFFFFFFFF or a node past the model.
    QmUint32  GetNodeMatrix(QmMatrix* out, QmUint32 NodeNo) override;
    QmUint32  GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 NodeNo) override;
    QmUint32  GetNodeMatrix(QmMatrix* out, char* name) override;  // 0 without a name list or an unknown name
    QmUint32  GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, char* name) override;
    // A pure translation: the node's translation in the node motion at Frame.
    QmUint32  GetCalculateMotionMoved(QmMatrix* out, QmUint32 NodeNo, QmFloat32 Frame) override;
    // TransType: 0 all kinds, 1 opaque kinds (1, 4), 2 translucent (2), other all.
    void      ServerDraw(uint8_t TransType) override;
    void      SetUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) override;  // 0 all layers, 1-8 one, else nothing
    void      ClearUV() override;
    void      AddUV(QmUint32 layer, QmFloat32 u, QmFloat32 v) override;
    // Num instances drawn with Matrix[0 .. Num-1] (the caller's array); 0 when
    // already prepared, for a count below 1 or without a model.
    QmUint32  InitMultiDrawObject(QmSint32 Num, QmMatrix* Matrix) override;
    void      DirectDrawInitial(QmMatrix*) override {}

    void     ControlMaterial();
    QmUint32 DrawMultiDrawObject(QmUint32 subobjtype, QNF_DRAWOBJ flags);  // 1

    void SetUserUniform(QmUint32 id, QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w);  // ids past the count ignored
    void SetUserUniform(QmUint32 id, const QmVector* vector);
    void SetUserSampler(QmUint32 id, QmUint32 texname);  // ids below 6
    void SetShaderDrawUserProfile(QmUint32 number) { m_ShaderDrawUserProfile = number; }
    QmUint32 GetShaderDrawUserProfile() const { return m_ShaderDrawUserProfile; }

    static void     QmkObjectSetCallback(QmkObjectCallback pFunc, void* arg);  // after every draw of this class
    static QNE_BOOL UserMaterialCallBack(QNS_DRAWCALLBACK_VAL* val);
    static void     BackUserMaterialCallBack();

    static QmkSpangleBase* SetUp();  // on the runtime heap
    static QmUint32        GetId() { return 0; }

    // ---- read by tests and the effect modules ----
    QNS_OBJECT*  GetModel() const { return m_pModel; }
    QNS_MOTION*  GetMotion() const { return m_pMotion; }
    QNS_OBJECT*  GetMorphObject() const { return m_pMorphObj; }
    QNS_MOTION*  GetOldMotion() const { return m_pOldMotion; }
    QNF_DRAWOBJ  GetDrawFlags() const { return m_DrawFlags; }
    const QNS_OBJECT_MEASURE& GetMeasure() const { return m_Measure; }
    QmBool       IsUseUVSet() const { return m_bUseUVSet; }
    QNS_TEXCOORD GetUVOffset(QmUint32 layer) const { return m_UvOffset[layer]; }

    QmBool m_ShadowDisable;      // no shadow-map pass though it has a node motion
    QmBool m_ShadowEnable;       // shadow-map pass without a node motion
    QmBool m_ShadowSelfDisable;  // receives no shadow

protected:
    QmUint32 AttachMotion(QmkEssenceMotion* ess);
    QmUint32 AttachMorphTarget(QmkEssenceMorphTarget* ess);
    QmUint32 AttachTexture(QmkEssenceTextureBase* ess);
    void     FreeMultiDraw();

    QNS_OBJECT*          m_pModel;
    QNS_TEXLIST*         m_pTexList;
    void*                m_pTexListAnimBuff;
    QNS_TEXLIST*         m_pTexListAnime;
    QNS_TRS*             m_pTrsList;
    QNS_TRS*             m_pTrsList00;
    QNS_TRS*             m_pTrsList01;
    QNS_MATRIX*          m_pMtxList;
    QNS_MATRIX*          m_pMtxPalUnit;
    QNS_MATRIX*          m_pMtxPal;
    QNS_MATRIX*          m_pMtxPalWorld;
    QNF_NODESTATUS*      m_pNodeStat;
    QmFloat32*           m_fMorphPallet;
    QNS_OBJECT*          m_pMorphObj;
    QNS_MORPHTARGETLIST* m_pMorphTarget;
    QNS_NODENAMELIST*    m_pNodeNameList;
    QmBool               m_pMorphObj_mallocf;
    QmBool               m_fMorphPallet_mallocf;
    QmkMotionType        m_nMotionType;
    QNS_MOTION*          m_pMotion;
    QNS_MOTION*          m_pMorphMotion;
    QNS_MOTION*          m_pMatMotion;
    QNS_OBJECT*          m_pMatMotObj;
    QmMatrix             m_Matrix;
    QNF_DRAWOBJ          m_DrawFlags;
    QNS_TEXCOORD         m_UvOffset[QMK_OBJECT_UV_LAYERS];
    QmBool               m_bUseUVSet;
    QNS_MOTION*          m_pOldMotion;
    QmUint32             m_nMultiDrawNum;
    QNS_MATRIX**         m_pMultiDrawMatirixPalObj;
    QNF_NODESTATUS**     m_pMultiDrawNodeStat;
    QmMatrix*            m_pMultiDrawMatirix;
    QmkEssenceModel*     m_pQmkEssModel;
    QmUint32             m_UserUniformNum;
    ObjectUserUniformElement* m_pUserUniform;
    QmUint32             m_UserSampler[QMK_OBJECT_USER_SAMPLERS];
    QmUint32             m_ShaderDrawUserProfile;
    QNS_OBJECT_MEASURE   m_Measure;

    static QmkObjectCallback m_pCallback;
    static void*             m_pCallbackArg;
};

// A model renderable whose node matrices may come from a caller's list.
class QmkCordinateObject : public QmkQNSpangleObject {
public:
    QmkCordinateObject() : m_pMtxListLocal(nullptr) {}
    // Node numbers above 5000 give 0 and the identity; with a local list the
    // node's matrix is copied from it.
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 NodeNo) override;
    using QmkQNSpangleObject::GetNodeMatrix;
    void SetLocalMatrixList(QNS_MATRIX* list) { m_pMtxListLocal = list; }

private:
    QNS_MATRIX* m_pMtxListLocal;
};

extern QmUint32 g_nMaterialFlag;  // spangle flags of the object being drawn

// Frame statistics of the drawn objects: the render system registers its
// collector at start-up (InitQuillmark); null leaves them uncounted.
typedef void (*QmkObjectMeasureHook)(const QNS_OBJECT_MEASURE* add);
void QmkSetObjectMeasureHook(QmkObjectMeasureHook hook);
