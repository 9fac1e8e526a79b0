// What the objects an enemy carries share (its weapon, a grenade, a rocket):
// 256 object variables, one action mesh of category 1 owned by the object
// and following its locater, a hit view, no floor collision and no rotation
// interpolation; held on a node of their holder, and driven by the holder,
// which calls their OnMove and then their OnUpdate every frame.
#pragma once
#include "BaseObject.h"

class CMesh;

namespace Kalvret::NativeData {

class KVEnemyCarriedObject : public BaseObject {
public:
    ~KVEnemyCarriedObject() override;   // the hit view, then the mesh

    void OnInitialize() override;   // the base's, variables cleared, hit view initialised
    // The locater kept as the move's start; brain, action machine, then tasks.
    void OnMove() override;
    void OnSleep() override;        // hit view detached and mesh hidden first

protected:
    KVEnemyCarriedObject(unsigned int Type, unsigned int ID);
    // The action mesh made with the model (material bank and entry -1: none),
    // typed as the object, category 1, owned by the object.
    CMesh* LoadMesh(int BankID, int ModelID, int MotionEP, int MatBankID, int MatEP);
    // After the kind's own mesh set-up: locater attached, hit view made,
    // floor collision and rotation interpolation off, the blob shadow.
    void FinishSetUp(int ShadowType);
    // Brain to the empty state, action machine to the held state on node
    // BoneNum of pHolder, both forced.
    void HoldOn(BaseObject* pHolder, int BoneNum);
    // The locater updated and copied into the mesh, whose motion advances a
    // frame. CountFirstRender: while the first-render count runs the mesh
    // stays as it is, then a hidden mesh is shown.
    CMesh* PlaceMesh(bool CountFirstRender);
};

}  // namespace Kalvret::NativeData
