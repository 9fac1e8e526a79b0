// Action tables (.adt): per action of one object kind, the motion to play,
// whether it loops, and per ground attribute 0..7 the effects (each on a
// bone) and sounds to start at given motion frames. One table per kind,
// shared by every object of it through the cache ActionDataMng, which the
// stage host owns and empties when a stage starts.
//
// File, packed little-endian, no header: int A; A actions of
//   u8 L (0..127), L bytes of name (skipped), int motion, u8 loop (1 = loop),
//   int S sets (1 for all attributes, or one per attribute 0..7), S sets of
//     int E; E x { u8 N, N bytes effect name, u32 frame, u32 life, u32 bone }
//     int M; M x { u8 N, N bytes sound name, u32 frame }
// Bytes after the last action are ignored. A file whose counts or lengths
// are negative, run past its end, or whose action has neither one set nor a
// set for every attribute is refused as a whole: the table stays empty.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

namespace Kalvret::NativeData {

// Ground attributes: the kind of floor under an object, 0..7.
constexpr PxUint32 kGroundAttrNum = 8;

struct MotionAttr_EffectTrgData {
    PxUint32    TrgFrame_;     // motion frame the effect starts at
    PxUint32    LifeTime_;     // as authored; unused here
    std::string EffectType_;   // particle effect name
    PxUint32    BoneNum_;      // mesh index x 1000 + bone index
};

struct MotionAttr_SoundTrgData {
    PxUint32 TrgFrame_;
    PxSint32 SoundType_;   // sound number from its name; -1 when the name is unknown
};

// The triggers of one action on one ground attribute, each list in ascending frame order.
class AttrData {
public:
    const MotionAttr_EffectTrgData& GetEffectAttrData(PxUint32 i) const { return AttrEffectTbl_[i]; }
    PxUint32 GetEffectAttrDataNum() const { return PxUint32(AttrEffectTbl_.size()); }
    const MotionAttr_SoundTrgData& GetSoundAttrData(PxUint32 i) const { return AttrSoundTbl_[i]; }
    PxUint32 GetSoundAttrDataNum() const { return PxUint32(AttrSoundTbl_.size()); }
    PxUint32 GetAttr() const { return Attr_; }

    void SetAttr(PxUint32 attr) { Attr_ = attr; }
    void AddEffect(const MotionAttr_EffectTrgData& e) { AttrEffectTbl_.push_back(e); }
    void AddSound(const MotionAttr_SoundTrgData& s) { AttrSoundTbl_.push_back(s); }

private:
    std::vector<MotionAttr_EffectTrgData> AttrEffectTbl_;
    std::vector<MotionAttr_SoundTrgData>  AttrSoundTbl_;
    PxUint32                              Attr_ = 0;   // set index in the file; 0 for the copies of a single set
};

class ActionData {
public:
    bool GetLoop() const { return Loop_; }
    bool GetNoAttr() const { return NoAttr_; }
    PxSint32 GetXabMotionIdx() const { return MotionID_; }
    PxUint32 GetAttrDataNum() const { return PxUint32(AttrDataTbl_.size()); }
    const AttrData& GetAttrData(PxUint32 index) const { return AttrDataTbl_[index]; }   // index < 8 always holds
    bool GetIsMoveAction() const { return IsMoveAction_; }
    float GetDefalutMoveSpeed() const { return DefalutMoveSpeed_; }

    void SetMotionIdx(PxSint32 motion) { MotionID_ = motion; }
    void SetLoop(bool loop) { Loop_ = loop; }
    void SetNoAttr(bool noAttr) { NoAttr_ = noAttr; }
    void AddAttrData(const AttrData& attr) { AttrDataTbl_.push_back(attr); }
    void SetMoveAction(float speed)
    {
        IsMoveAction_ = true;
        DefalutMoveSpeed_ = speed;
    }

private:
    bool                  Loop_ = false;
    bool                  NoAttr_ = false;   // the file gave one set for every attribute
    PxSint32              MotionID_ = 0;     // motion number from the mesh's motion entry point
    std::vector<AttrData> AttrDataTbl_;      // by ground attribute 0..7 (at least 8)
    bool                  IsMoveAction_ = false;
    float                 DefalutMoveSpeed_ = 0.0f;   // path speed that plays at normal speed
};

class ActionDataTable {
public:
    // Reads the named file of the system drive ("../fs/"; a leading "../fs/"
    // in the name leads back into it). False, and an empty table, when the
    // file cannot be read or is refused.
    bool LoadActionDataTable(std::string name);
    // The same over bytes in memory; null for a file that could not be read.
    bool LoadBytes(const std::string& name, const std::vector<PxUint8>* bytes);

    const ActionData& GetActionData(PxUint32 id) const { return ActionDataTbl_[id]; }   // id < count
    PxUint32 GetActionDataNum() const { return PxUint32(ActionDataTbl_.size()); }
    std::string GetFileName() const { return FileName_; }
    // Marks action id as a move action playing at normal speed at this path
    // speed; shared by every object of the kind. An id outside the table is refused.
    void SetActionMoveSpeed(int id, float speed);

private:
    std::string             FileName_;
    std::vector<ActionData> ActionDataTbl_;   // an action's id is its index
};

class ActionDataMng {
public:
    ActionDataMng() = default;
    ~ActionDataMng() { InitMng(); }
    ActionDataMng(const ActionDataMng&) = delete;
    ActionDataMng& operator=(const ActionDataMng&) = delete;

    // The cached table of exactly this name, else a new one read from the
    // file and kept; null (cache unchanged) when the file cannot be read.
    ActionDataTable* LoadActionDataTable(std::string name);
    // Deletes every table. Meshes keep plain pointers: destroy them first.
    void InitMng();
    PxUint32 GetTableNum() const { return PxUint32(ActionDataTableList_.size()); }

private:
    std::vector<ActionDataTable*> ActionDataTableList_;   // owned, in load order
};

}  // namespace Kalvret::NativeData
