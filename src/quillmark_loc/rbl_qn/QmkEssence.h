// Graphics-library resources of the scene runtime ("essences"): the model, the
// three kinds of motion, morph targets, a light with its motion, a camera
// motion, and textures from one DDS image or a "DDM " archive. Each is made by
// a factory from a data chunk and filled once by AttachChunkData; renderables
// recognise them by their tag. Records of the file kinds are the graphics
// library's translation of the chunk's image (Node/qnBinChunk.h): the image
// must outlive the resource, and the resource drops the translation when it
// goes. Work arrays, texture lists and an owned camera record are the
// resource's own, on the runtime heap.
#pragma once
#include "Camera/qnCamera.h"
#include "Light/qnLight.h"
#include "Node/qnMotion.h"
#include "Node/qnObject.h"
#include "QmkServer.h"

struct QNS_CAMERAPTR;
struct QNS_MORPHTARGETLIST;

constexpr QmUint32 QMK_TAG_QXIF = QMK_TAG('Q', 'X', 'I', 'F');
constexpr QmUint32 QMK_TAG_QXOB = QMK_TAG('Q', 'X', 'O', 'B');  // model
constexpr QmUint32 QMK_TAG_QXMO = QMK_TAG('Q', 'X', 'M', 'O');  // motion
constexpr QmUint32 QMK_TAG_QXMT = QMK_TAG('Q', 'X', 'M', 'T');  // morph targets
constexpr QmUint32 QMK_TAG_QXLD = QMK_TAG('Q', 'X', 'L', 'D');  // light
constexpr QmUint32 QMK_TAG_QXMC = QMK_TAG('Q', 'X', 'M', 'C');  // camera motion
constexpr QmUint32 QMK_TAG_TEX  = QMK_TAG('T', 'E', 'X', ' ');  // any texture resource
constexpr QmUint32 QMK_TAG_GBIX = QMK_TAG('G', 'B', 'I', 'X');
constexpr QmUint32 QMK_TAG_DDM  = QMK_TAG('D', 'D', 'M', ' ');
constexpr QmUint32 QMK_TAG_DDS  = QMK_TAG('D', 'D', 'S', ' ');
constexpr QmUint32 QMK_TAG_QHIF = QMK_TAG('Q', 'H', 'I', 'F');

constexpr QmUint32 QMK_MORPH_CALC_FLAG = 1023;  // qnCalcMorphObject flags of the runtime
// The typed camera pointer and its largest record (64 bytes on the 32-bit
// layout; sized here from this build's pointer).
constexpr QmUint32 QMK_CAMERA_BUFFER_SIZE = qnsCameraMotionBufferSize;

typedef QmUint32 QmkMotionType;
enum : QmkMotionType { QMK_MOTION_NODE = 0, QMK_MOTION_MORPH = 1, QMK_MOTION_MATERIAL = 2 };

class QmkEssenceModel : public QmkEssenceBase {
public:
    QmkEssenceModel();   // tag "QXOB"
    ~QmkEssenceModel() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_QXIF; }
    // 0 when already ready or when the chunk holds no usable object.
    QmUint32 AttachChunkData(QmChunk* chunk) override;
    // The caller's records (kept alive by the caller); no GL-buffer copy, no build.
    QmUint32 AttachModelData(QNS_OBJECT* pModel, QNS_MORPHTARGETLIST* pMorphTarget, QNS_TEXFILELIST* pTexFileList);
    // Draws from the file's object from now on (a renderable attaches morph
    // targets). The GL-buffer copy is kept, buffers included, until the
    // resource goes: the other renderables may still read it until they follow.
    void     UseFileObject();

    QmBool               m_bAttachedModel;
    QNS_OBJECT*          m_pModel;        // drawn: the GL-buffer copy, or the file's object with morph targets
    QNS_TEXFILELIST*     m_pTexFileList;
    QNS_MORPHTARGETLIST* m_pMorphTarget;
    QNS_NODENAMELIST*    m_pNodeNameList;
    QNS_OBJECT*          m_pModelSrc;     // as in the file
    QNS_TRS*             m_pTrsList;
    QNS_TRS*             m_pTrsList00;
    QNS_TRS*             m_pTrsList01;
    QNS_MATRIX*          m_pMtxList;      // per node
    QNS_MATRIX*          m_pMtxPalUnit;   // nMtxPal each
    QNS_MATRIX*          m_pMtxPal;
    QNS_MATRIX*          m_pMtxPalWorld;
    QNF_NODESTATUS*      m_pNodeStat;     // per node
    QNS_OBJECT*          m_pMorphObj;
    QmFloat32*           m_fMorphPallet;  // one weight per morph target

private:
    QmUint32 SetUpMorph();
    QmUint32 AllocWork();
    void*       m_pImage;         // the chunk image whose translation the records are
    QNS_OBJECT* m_pModelRetired;  // the GL-buffer copy once the file's object is drawn
};

class QmkEssenceMotion : public QmkEssenceBase {
public:
    explicit QmkEssenceMotion(QmkMotionType type);  // tag "QXMO"
    ~QmkEssenceMotion() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_QXIF; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // 1; the motion stays null when absent

    QNS_MOTION*   m_pMotion;
    QmkMotionType m_nMotionType;

private:
    void* m_pImage;
};

class QmkEssenceMorphTarget : public QmkEssenceBase {
public:
    QmkEssenceMorphTarget();  // tag "QXMT"
    ~QmkEssenceMorphTarget() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_QXIF; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;

    QNS_MORPHTARGETLIST* m_pMorphTarget;

private:
    void* m_pImage;
};

class QmkEssenceLightData : public QmkEssenceBase {
public:
    QmkEssenceLightData();  // tag "QXLD"
    ~QmkEssenceLightData() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_QXIF; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // the motion may stay null

    QNS_LIGHTPTR* m_pLightPtr;
    QNS_MOTION*   m_pLightMot;

private:
    void* m_pImage;
};

class QmkEssenceCameraMotion : public QmkEssenceBase {
public:
    QmkEssenceCameraMotion();  // tag "QXMC"
    ~QmkEssenceCameraMotion() override;  // frees the camera record when owned
    QmUint32 GetMatchingId() override { return QMK_TAG_QXIF; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;
    // The caller's motion; the caller's typed camera is copied into an owned
    // 64-byte block (type word and record), when given.
    QmUint32 AttachCameraMotionData(QNS_MOTION* cammot, const QNS_CAMERAPTR* cam);

    QNS_MOTION*    m_pMotion;
    QNS_CAMERAPTR* m_pCamMotBuf;
    QmBool         m_bCamMotBufFlag;  // the camera record is owned

private:
    void* m_pImage;
};

class QmkEssenceTextureBase : public QmkEssenceBase {
public:
    QmkEssenceTextureBase();
    ~QmkEssenceTextureBase() override;  // GL textures, list storage and size arrays
    QmUint32 GetMatchingId() override { return QMK_TAG_GBIX; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // tag "TEX ", 1
    virtual QmUint32 GetTextureSizeW(QmUint32 No);  // 0 without sizes or past the list
    virtual QmUint32 GetTextureSizeH(QmUint32 No);

    QNS_TEXLIST* m_pTexList;
    void*        m_pTexListBuf;
    QmUint32*    m_pTexSizeW;
    QmUint32*    m_pTexSizeH;

protected:
    QmUint32 AllocList(QmSint32 n);  // list of n entries and its size arrays; 0 when the heap cannot
};

class QmkEssenceTextureDDM : public QmkEssenceTextureBase {
public:
    QmkEssenceTextureDDM() = default;
    QmUint32 GetMatchingId() override { return QMK_TAG_DDM; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // 0 for a data area that is not "DDM "
};

class QmkEssenceTextureDDS : public QmkEssenceTextureBase {
public:
    QmkEssenceTextureDDS();
    QmUint32 GetMatchingId() override { return QMK_TAG_DDS; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // 0 for an image the upload refuses
    QmUint32 GetTextureSizeW(QmUint32) override { return m_nTexSizeW; }
    QmUint32 GetTextureSizeH(QmUint32) override { return m_nTexSizeH; }

    QmUint32 m_nTexSizeW;
    QmUint32 m_nTexSizeH;
};

// Factories (registered by QmkSetupQuillmarkRBLSystem). SetUpQNDataInstance
// makes the resource of a "QHIF" image's decisive chunk; an image of another
// kind prints the unsupported report and gives null.
QmkEssenceBase* SetUpQNDataInstance(QmChunk* chunk);
QmkEssenceBase* SetUpQNTextureDDMInstance(QmChunk* chunk);
QmkEssenceBase* SetUpQNTextureDDSInstance(QmChunk* chunk);
