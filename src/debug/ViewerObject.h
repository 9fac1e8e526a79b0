// One model of the model viewer: its model, textures and two motions, built
// from files of the viewer's data directory or taken from a data bank, its
// placement, and the playback of motion 0 then motion 1 in a loop.
// Sections: [object] [file builders]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ViewerFileSelect.h"

class CViewer;
class DvModel;
class DvMotion;
class DvObject3D;
class DvTexture;
class DvTextureSurface;

// ---- [object] ----------------------------------------------------------------
class CViewerObject {
public:
    explicit CViewerObject(CViewer* parent) : m_Parent(parent) {}
    ~CViewerObject();   // the release that fits the model type
    CViewerObject(const CViewerObject&) = delete;
    CViewerObject& operator=(const CViewerObject&) = delete;

    int Set(ViewerObjectResourceType code, int value);           // codes 8..16; 0 for others
    int Set(ViewerObjectResourceType code, const char* value);   // codes 0..4, a copy; null clears
    void RebuildModel();           // from files
    void RebuildModelFromBank();   // from a bank (loaded and waited for)
    void RebuildMotionFromBank(int n);
    void ClearAllResources();       // a files object
    void ClearAllResourcesBank();   // a bank object

    void SetPos(float x, float y, float z) { m_Pos = PxVector(x, y, z); }
    void SetRot(float x, float y, float z) { m_Rot = PxVector(x, y, z); }
    void GetPos(PxVector& v) const { v = m_Pos; }
    void GetRot(PxVector& v) const { v = m_Rot; }
    void SetCurrentAnim(int n) { m_CurrentAnim = n; }
    int GetModelType() const { return m_ModelType; }
    bool IsExistMotion(int n) const { return n >= 0 && n < 2 && m_Mot[n]; }
    float GetMotionFrameNo(int n) const { return m_FrameNo[n]; }
    float GetMotionStartFrameNo(int n) const;
    float GetMotionMaxFrameNo(int n) const;
    void SetFrame(int n, float f);
    void AddFrame(int n, float f);   // motion n alone
    void AddFrame2(float f);         // the current motion, then the other one
    void CalcMotion();               // a frame of playback, then the object takes the pose
    PxVector GetRootTrans() const;   // node 1 of the current motion in the world
    void Draw();
    void DrawInfo(int x, int y);
    DvObject3D* GetObject() const { return m_HyObject3D; }

    PxSint32           m_ID = -1;
    CViewer*           m_Parent;
    DvObject3D*        m_HyObject3D = nullptr;
    DvModel*           m_Mdl = nullptr;
    DvTexture*         m_Tex = nullptr;
    void**             m_TexCnk = nullptr;   // one heap buffer a texture
    DvTextureSurface** m_TexSurf = nullptr;
    PxSint32           m_ModelType = 0;      // 0 files, 1 bank
    PxSint32           m_ModelBankNo = -1, m_ModelElementNo = -1;
    char*              m_ErrorTexture = nullptr;
    char*              m_MdlName = nullptr;
    char*              m_TexDir = nullptr;
    PxSint32           m_NumTexs = 0;
    char**             m_TexName = nullptr;
    PxSint32           m_MdlSize = 0;
    char*              m_MotName[2] = {};
    PxSint32           m_MotionType[2] = {};
    PxSint32           m_MotionBankNo[2] = {-1, -1}, m_MotionElementNo[2] = {-1, -1};
    DvMotion*          m_Mot[2] = {};
    PxSint32           m_MotSize[2] = {};
    PxFloat32          m_FrameNo[2] = {};
    PxVector           m_Pos = PxVector(0.0f, 0.0f, 0.0f);
    PxVector           m_Rot = PxVector(0.0f, 0.0f, 0.0f);   // 16-bit angles held as floats
    PxSint32           m_Env = 5;
    PxSint32           m_CurrentAnim = 0;
    void*              m_MdlImage = nullptr;      // the file images the containers use
    void*              m_MotImage[2] = {};

private:
    void RebuildMotions();
    void ReleaseMotions();
    void DropMotion(int n);
    void DropModel();
    void Placement(PxMatrix& m) const;
    // Node 1 of motion n at frame f, in the world through the placement.
    PxVector NodeOneAt(int n, float f) const;
    void StepFrame(int n, float f, bool switchMotion);
};

// ---- [file builders] ---------------------------------------------------------
// The model file root + path through the data tree's drive, its textures from
// root + texdir; returns 1. A model that cannot be read stops the program.
// image: the file's heap block, which the built containers use; free it
// (PxHeapFree) after destroying them.
int RebuildModel(const char* path, const char* texdir, const char* root, DvObject3D*& object, DvModel*& model,
                 DvTexture*& texture, DvTextureSurface**& surfaces, void**& chunks, PxSint32& numTexs,
                 char**& texNames, PxSint32& size, void*& image);
int RebuildMotion(const char* path, const char* root, DvMotion*& motion, PxSint32& size, void*& image);
// The texture file names of a model image: up to count names from its "QHTL"
// chunk, each checked against the image's bounds; the number found.
int ViewerModelTextureNames(const PxUint8* image, PxUint32 size, int count, char** names);
