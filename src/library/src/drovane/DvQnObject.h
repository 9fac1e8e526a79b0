// DvQnObject: the engine's wrapper of one graphics-library model object. It
// sets the object up from a model file image (in place, in the model's image
// copy), or makes a material-motion copy or a plain copy of another object;
// builds its texture list; and offers the node-matrix calculations into a
// matrix shot and the draws the model drawing and the 3D objects use. Every
// calculation and draw reads the process-wide draw switches and adds what it
// draws to the draw statistics (DvQnObjectSwitch.h).
#pragma once
#include "Deform/qnMorph.h"
#include "Deform/qnPliable.h"
#include "Draw/qnTexture.h"
#include "Math/qnMath.h"
#include "Node/qnObject.h"
#include "PxMathTypes.h"
#include "PxTypes.h"

struct DvQnMatrixShot;
class DvQnMotion;
class DvMorph;
class DvMorphMotion;

typedef QNS_PLIABLEOBJ DvQnPliableObj;

class DvQnObject {
public:
    DvQnObject();
    // size bounds every read of the image.
    DvQnObject(void* pFileImage, PxUint32 size, bool bBindBufferGL);
    DvQnObject(const DvQnObject* orgObject, const DvQnMotion* materialMotion);
    explicit DvQnObject(const QNS_OBJECT* object);
    ~DvQnObject();
    DvQnObject(const DvQnObject&) = delete;
    DvQnObject& operator=(const DvQnObject&) = delete;

    // Clears every field; the first call in the process sets the two
    // module matrix stacks up.
    void init();
    // Object, texture-file list and morph-target list from the image, shader
    // profiles registered for the current draw-object flag table, GL buffer
    // objects bound on request, texture list and measure. Always 1.
    PxSint32 Setup(void* pFileImage, PxUint32 size, bool bBindBufferGL);
    // A global-heap copy animated by the material motion; null when no block.
    QNS_OBJECT* SetupMatMotObj(const QNS_OBJECT* object, const QNS_MOTION* materialMotion);
    // A global-heap copy of the object. The copy of a bound source owns new
    // GL buffer objects of its own, deleted by Cleanup; the source's stay the
    // source's.
    QNS_OBJECT* SetupDuplicateQNSObject(const QNS_OBJECT* object);
    void        Cleanup();
    void*       _allocTexList(PxUint32 n);
    void        _freeTexList(void* buf);

    QNS_OBJECT*          GetObject() const { return m_pObject; }
    QNS_TEXFILELIST*     GetTexFileList() const { return m_pTexFileList; }
    QNS_TEXLIST*         GetTexList() const { return m_pTexList; }
    QNS_MORPHTARGETLIST* GetMorphTargetList() const { return m_pMorphTgtlist; }
    const QNS_OBJECT_MEASURE& GetMeasure() const { return m_Measure; }
    bool     IsMatMotObject() const { return m_bIsMatMotObject != QNE_FALSE; }
    bool     IsDuplicateQNSObject() const { return m_bIsDuplicateQNSObject != QNE_FALSE; }
    PxUint32 GetVertexNum() const;   // measured afresh; 0 without an object
    // The node's world matrix in the initial pose, or at a motion frame,
    // under the unit matrix.
    void GetNodeMatrix(PxMatrix* out, PxSint32 node) const;
    void GetNodeMatrixMotion(PxMatrix* out, PxSint32 node, const DvQnMotion* motion, PxFloat32 frame) const;
    // False for a wrapper that is not a material-motion copy.
    QNE_BOOL ExecMaterialMotion(const DvQnMotion* motion, PxFloat32 frame);
    // Writes the node-status setting into a shot's node-status list.
    void SetNodeStatus(QNF_NODESTATUS* list) const;

    // Into the shot (each does nothing when the calculation switches say no).
    // pDrawMtx may be null; m is the base matrix (null: unit).
    void Calc(const PxMatrix* pDrawMtx, const PxMatrix* m, DvQnMatrixShot* mtxShot);
    void Calc2(const PxMatrix* pDrawMtx, const PxMatrix* m, DvQnMatrixShot* mtxShot);
    void CalcMotion(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion* motion, PxFloat32 frame,
                    DvQnMatrixShot* mtxShot);
    void CalcMotion2(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion* motion, PxFloat32 frame,
                     DvQnMatrixShot* mtxShot);
    void CalcMotionLink(const PxMatrix* pDrawMtx, const PxMatrix* m, const DvQnMotion* motion1, PxFloat32 frame1,
                        const DvQnMotion* motion2, PxFloat32 frame2, PxFloat32 rate, DvQnMatrixShot* mtxShot);
    void CalcMorph(const DvMorph* morph, DvQnMatrixShot* mtxShot);
    void CalcMorphMotion(const DvMorphMotion* morphMotion, PxFloat32 frame, DvQnMatrixShot* mtxShot);
    void CalcPliable(DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable);

    void DrawInitialPose(DvQnMatrixShot* mtxShot, const PxMatrix* m);
    void DrawInitialPoseNodeSort(DvQnMatrixShot* mtxShot, const PxMatrix* m);
    void DrawCalculated(DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable);
    void DrawCalculatedMorph(const DvMorph* morph, DvQnMatrixShot* mtxShot, DvQnPliableObj* pliable);
    void DrawCalculatedMorphMotion(const DvMorphMotion* morphMotion, DvQnMatrixShot* mtxShot,
                                   DvQnPliableObj* pliable);
    // The object num_model times in its initial pose, under m × place_matrix[i].
    void DrawMultitude(const PxMatrix* m, const PxMatrix* place_matrix, PxSint32 num_model);
    void DrawMultitudeMatrixPalette(PxMatrix* matrixPalettePtrArray[], PxSint32 num_model);
    // The bounding volumes of the initial pose under m that the circumsphere
    // flag word asks for, walked on the library's matrix stack.
    void DrawCircumsphere(const PxMatrix* m, PxUint32 flag);
    void DrawChain() {}

private:
    QNS_OBJECT*          m_pObject;
    QNS_TEXFILELIST*     m_pTexFileList;
    QNS_TEXLIST*         m_pTexList;
    QNS_OBJECT_MEASURE   m_Measure;
    void*                m_pTexListBuf;
    QNE_BOOL             m_bIsMatMotObject;
    QNE_BOOL             m_bIsDuplicateQNSObject;
    QNS_MORPHTARGETLIST* m_pMorphTgtlist;
    const QNS_OBJECT*    m_pPreMaterialMotionObject;
    QNF_NODESTATUS       m_stat;
    PxSint32             m_rmin, m_rmax;
    PxSint32             m_r_alw;
};

// Whether a model is calculated under the current switches: calculation on
// or duplicate off; otherwise only when every sub-object kind of the object
// (its type AND 7) is in the current draw type.
bool _dvQnGetModelCalcMtxFlag(const QNS_OBJECT* object);
// Frees the module matrix stacks (program exit).
void DvQnObjectFinish();
