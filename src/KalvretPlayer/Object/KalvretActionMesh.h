// KalvretActionMesh: a level object's mesh played from its action table.
// States and scripts play actions by id; a looping action restarts by itself;
// a move action plays at the owner's path speed over the action's default
// speed; the effects and sounds of the playing action start at their frames,
// from the trigger set of the ground attribute under the object.
//
// Per frame the owner calls UpdateMotion, then UpdateEffectAndSound.
#pragma once
#include "KalvretMesh.h"
#include "PxMathTypes.h"

#include <string>
#include <vector>

namespace Kalvret::NativeData {

class ActionDataTable;
class AttrData;

// What the action mesh reads of the object that owns it. The object base
// implements it.
class IActionMeshOwner {
public:
    // Every mesh of the object, index = mesh index of a trigger's bone word.
    virtual const std::vector<CMesh*>& GetActionMeshList() const = 0;
    // The object's current speed along its move path.
    virtual float GetActionMoveSpeed() const = 0;

protected:
    ~IActionMeshOwner() = default;
};

// Where due triggers go. The defaults play the sound through the sound
// manager and create no effect; tools and tests may replace them.
struct ActionMeshTriggerOut {
    // A 3-D effect placed by base x bone.
    void (*createEffect)(const char* name, const PxMatrix* base, const PxMatrix* bone);
    void (*playSound)(PxSint32 no);
};
void KalvretActionMeshSetTriggerOut(const ActionMeshTriggerOut* out);   // null: the defaults

class KalvretActionMesh : public KalvretMesh {
public:
    // A bone of one mesh of the owner: both empty when the trigger names a
    // mesh or a bone the owner does not have.
    struct MatrixSet {
        const PxMatrix* pBoneMat_ = nullptr;     // the node matrix in that mesh's matrix shot
        const PxMatrix* pParentMat_ = nullptr;   // that mesh's world matrix
    };

    KalvretActionMesh() = default;
    // Frees the bone-matrix table, forgets the locater, leaves the draw list
    // and deletes the mesh.
    ~KalvretActionMesh() override;

    // Once per mesh: nothing when a table is already set. Takes the table of
    // this name from the cache (g_pActionDataMng) and builds the bone-matrix
    // table from pObj's mesh list, which must be complete by now. The mesh
    // and the table must exist ("pMesh_ != __null", "pActionDataTable_ != __null").
    void LoadActionDataTable(const std::string& name, IActionMeshOwner* pObj);

    // Starts action ActionID from frame 0 (its frame-0 triggers fire in the
    // next UpdateEffectAndSound), blended over Interpolation frames.
    void PlayAction(int ActionID, int Interpolation);
    // From Frame: the triggers at frames up to Frame count as fired (so
    // Frame 0 skips the frame-0 triggers that the form above fires). Without
    // a table only the fields change. An id outside the table is refused
    // with a log line and changes nothing, in both forms.
    void PlayAction(int ActionID, int Interpolation, int Frame);

    // Places the mesh at the locater (0.2 lower with IKHeightOn), advances
    // the motion at the playing speed, and restarts a looping action that
    // ended. Height is not read.
    void UpdateMotion(bool IKHeightOn, float Height);
    void UpdateMotion() override { UpdateMotion(false, 0.0f); }
    // Fires the triggers that came due and advances the trigger clock.
    void UpdateEffectAndSound();

    // Without a table: the motion ended. With one: the motion ended and the
    // trigger clock has passed the last effect and sound of the current set.
    bool IsActionEnd() const;

    void SetMotionSpeed(float speed) { MotionSpeed_ = speed; }
    float GetMostionSpeed() const { return MotionSpeed_; }

    int GetPlayingAction() const { return PlayingAction_; }
    const ActionDataTable* GetActionTable() const { return pActionDataTable_; }
    float GetCurrentFrame() const { return CurrentFrame_; }
    PxSint32 GetNextEffect() const { return NextEffect_; }
    PxSint32 GetNextSound() const { return NextSound_; }
    // Per action, per trigger set, per effect trigger: entry k is trigger k.
    const std::vector<std::vector<std::vector<MatrixSet>>>* GetNullListTable() const { return pNullList_; }

private:
    // The playing action's trigger set for the ground attribute; null without
    // a table, for an attribute outside 0..7 or one the action has no set for.
    const AttrData* CurrentSet() const;
    // MotionSpeed_, scaled by path speed / default speed for a move action.
    float PlaySpeed() const;
    void BuildNullList();
    bool AcceptAction(int ActionID) const;   // logs an id outside the table
    void StartAction(int ActionID, float Frame);   // the fields only

    std::vector<std::vector<std::vector<MatrixSet>>>* pNullList_ = nullptr;   // owned
    const ActionDataTable* pActionDataTable_ = nullptr;   // owned by the cache
    PxSint32               PlayingAction_ = 0;
    float                  CurrentFrame_ = 0.0f;   // the trigger clock, in frames
    PxSint32               NextEffect_ = 0;        // first effect trigger not handled
    PxSint32               NextSound_ = 0;         // first sound trigger not handled
    IActionMeshOwner*      pObj_ = nullptr;        // not owned
    float                  MotionSpeed_ = 1.0f;
};

}  // namespace Kalvret::NativeData
