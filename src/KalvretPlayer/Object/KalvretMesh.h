// KalvretMesh: the drawable body of a level object. It owns one CMesh of a
// bank model, places it every frame at a locater's world matrix, puts it into
// and takes it out of the mesh manager's draw list, and plays raw motions.
// KalvretActionMesh (KalvretActionMesh.h) adds the action table.
#pragma once
#include "PxTypes.h"

class CMesh;

namespace Kalvret::NativeData {

class ObjectLocater;

// The mesh manager's draw list as the level meshes use it. The mesh manager
// registers it when it is created and unregisters it (null) when deleted;
// while none is registered, loading a model stops on "__null!=g_pMeshMan".
struct KalvretMeshDrawList {
    void (*add)(CMesh* mesh);      // appends unless present
    void (*remove)(CMesh* mesh);   // removes the first occurrence; nothing when absent
};
void KalvretMeshSetDrawList(const KalvretMeshDrawList* list);   // not copied: keep it alive
const KalvretMeshDrawList* KalvretMeshGetDrawList();            // null when none

class KalvretMesh {
public:
    KalvretMesh() = default;
    // Takes the mesh out of the draw list (when registered there) and deletes it.
    virtual ~KalvretMesh();
    KalvretMesh(const KalvretMesh&) = delete;
    KalvretMesh& operator=(const KalvretMesh&) = delete;

    // Places the mesh at the locater's world matrix; advances no motion.
    virtual void UpdateMotion();

    // Creates the mesh of model ModelID of bank BankID with the material
    // motion (MaterialBankID, MaterialEntryPoint; -1 for none); motion numbers
    // then count from entry MotionEntryPoint of the bank. type is not read.
    // Once per mesh: a second load stops on "pMesh_ == __null".
    void LoadModel(int BankID, int ModelID, int MotionEntryPoint, PxUint32 type, PxUint32 id, int MaterialBankID,
                   int MaterialEntryPoint);

    // A raw motion (not an action): blended over Interpolation frames, with
    // the animation-state bits AnimState (MESH_ANIMESTATUS_*), from Frame.
    void PlayMotion(int MeshMotionNo, int Interpolation, int AnimState);
    void PlayMotion(int MeshMotionNo, int Interpolation, int AnimState, int Frame);

    // Enabling a disabled mesh adds it to the draw list; disabling an
    // enabled one removes it; otherwise nothing.
    void SetEnable(bool flag);
    bool IsMotionEnd() const;   // a motion without the loop bit reached its end

    void AttachLocater(const ObjectLocater* locater) { Locater_ = locater; }   // not owned; null detaches
    const ObjectLocater* GetLocater() const { return Locater_; }
    CMesh* GetCMesh() const { return pMesh_; }
    // 0..7, written every frame by the floor pass (1 after construction). An
    // attribute an action holds no trigger set for fires no triggers.
    void SetGroundAttr(unsigned int attr) { GroundAttr_ = PxSint32(attr); }
    unsigned int GetGroundAttr() const { return unsigned(GroundAttr_); }
    bool IsOnlyMotion() const { return OnlyMotion_; }
    PxUint32 GetID() const { return ID_; }

protected:
    // The mesh; stops on "pMesh_ != __null" when there is none.
    CMesh* Mesh() const;
    // The mesh's world matrix becomes the locater's (when attached).
    void PlaceAtLocater();

    PxUint32             ID_ = 0;               // owning object's ID, from LoadModel
    PxSint32             GroundAttr_ = 1;       // ground attribute under the object, 0..7
    const ObjectLocater* Locater_ = nullptr;    // not owned
    bool                 OnlyMotion_ = false;   // a raw motion plays
    CMesh*               pMesh_ = nullptr;      // owned
};

}  // namespace Kalvret::NativeData
