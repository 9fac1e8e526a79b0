// Action tables: the .adt reader and the per-stage cache.
#include "ActionData.h"

#include "KalvretAssert.h"
#include "KalvretByteReader.h"
#include "KalvretFile.h"
#include "sound/SoundMgr.h"

namespace Kalvret::NativeData {

namespace {

// Smallest records, for the count checks: a trigger set with no triggers,
// an action with one such set, an effect and a sound trigger with empty names.
constexpr PxUint32 kSetMinBytes = 8;
constexpr PxUint32 kActionMinBytes = 1 + 4 + 1 + 4 + kSetMinBytes;
constexpr PxUint32 kEffectMinBytes = 1 + 12;
constexpr PxUint32 kSoundMinBytes = 1 + 4;

// A count that is not negative and whose records fit in what is left.
bool ReadCount(KalvretByteReader& r, PxUint32 minBytes, PxUint32* out)
{
    const PxSint32 n = r.S32();
    if (!r.Ok() || n < 0 || PxUint64(n) * minBytes > r.Remaining()) return false;
    *out = PxUint32(n);
    return true;
}

// A name: signed length byte, 0..127 bytes.
bool ReadName(KalvretByteReader& r, std::string* out)
{
    const PxSint8 len = r.S8();
    if (!r.Ok() || len < 0) return false;
    *out = r.Text(PxUint32(len));
    return r.Ok();
}

bool ReadSet(KalvretByteReader& r, PxUint32 index, AttrData* set)
{
    set->SetAttr(index);
    PxUint32 effects = 0;
    if (!ReadCount(r, kEffectMinBytes, &effects)) return false;
    for (PxUint32 i = 0; i < effects; ++i) {
        MotionAttr_EffectTrgData e;
        if (!ReadName(r, &e.EffectType_)) return false;
        e.TrgFrame_ = r.U32();
        e.LifeTime_ = r.U32();
        e.BoneNum_ = r.U32();
        if (!r.Ok()) return false;
        set->AddEffect(e);
    }
    PxUint32 sounds = 0;
    if (!ReadCount(r, kSoundMinBytes, &sounds)) return false;
    for (PxUint32 i = 0; i < sounds; ++i) {
        std::string name;
        if (!ReadName(r, &name)) return false;
        MotionAttr_SoundTrgData s;
        s.TrgFrame_ = r.U32();
        if (!r.Ok()) return false;
        s.SoundType_ = SoundMgr_StringToID(name.c_str());
        set->AddSound(s);
    }
    return true;
}

bool ReadAction(KalvretByteReader& r, ActionData* action)
{
    std::string name;
    if (!ReadName(r, &name)) return false;
    action->SetMotionIdx(r.S32());
    action->SetLoop(r.U8() == 1);
    PxUint32 sets = 0;
    if (!ReadCount(r, kSetMinBytes, &sets)) return false;
    // One set serves every attribute; otherwise playback needs one per attribute.
    if (sets != 1 && sets < kGroundAttrNum) return false;
    action->SetNoAttr(sets == 1);
    for (PxUint32 i = 0; i < sets; ++i) {
        AttrData set;
        if (!ReadSet(r, i, &set)) return false;
        action->AddAttrData(set);
    }
    if (sets == 1) {
        const AttrData first = action->GetAttrData(0);
        for (PxUint32 i = 1; i < kGroundAttrNum; ++i) action->AddAttrData(first);
    }
    return true;
}

// The system drive is "../fs/" itself, so a name that climbs back into it
// is the same file below the drive.
std::string DriveName(const std::string& name)
{
    static constexpr char kTreePrefix[] = "../fs/";
    return name.compare(0, sizeof kTreePrefix - 1, kTreePrefix) == 0 ? name.substr(sizeof kTreePrefix - 1) : name;
}

}  // namespace

bool ActionDataTable::LoadActionDataTable(std::string name)
{
    std::vector<PxUint8> bytes;
    const bool read = KalvretReadSystemFile(DriveName(name), bytes);
    return LoadBytes(name, read ? &bytes : nullptr);
}

bool ActionDataTable::LoadBytes(const std::string& name, const std::vector<PxUint8>* bytes)
{
    FileName_.clear();
    ActionDataTbl_.clear();
    if (!bytes) return false;
    KalvretByteReader r(bytes->data(), bytes->size());
    PxUint32 actions = 0;
    bool ok = ReadCount(r, kActionMinBytes, &actions);
    std::vector<ActionData> table;
    table.reserve(ok ? actions : 0);
    for (PxUint32 i = 0; ok && i < actions; ++i) {
        ActionData action;
        ok = ReadAction(r, &action);
        if (ok) table.push_back(std::move(action));
    }
    if (!ok) {
        KALVRET_LOG("%s : bad action table (a count or name length is negative or runs past the end, or an action "
                    "lacks trigger sets); not loaded",
                    name.c_str());
        return false;
    }
    FileName_ = name;
    ActionDataTbl_ = std::move(table);
    return true;
}

void ActionDataTable::SetActionMoveSpeed(int id, float speed)
{
    if (!(id >= 0 && PxUint32(id) < ActionDataTbl_.size())) {
        KALVRET_LOG("%s : no action %d to set a move speed on", FileName_.c_str(), id);
        return;
    }
    ActionDataTbl_[PxUint32(id)].SetMoveAction(speed);
}

ActionDataTable* ActionDataMng::LoadActionDataTable(std::string name)
{
    for (ActionDataTable* table : ActionDataTableList_) {
        if (table->GetFileName() == name) return table;
    }
    ActionDataTable* table = new ActionDataTable;
    if (!table->LoadActionDataTable(name)) {
        delete table;
        return nullptr;
    }
    ActionDataTableList_.push_back(table);
    return table;
}

void ActionDataMng::InitMng()
{
    for (ActionDataTable* table : ActionDataTableList_) delete table;
    ActionDataTableList_.clear();
}

}  // namespace Kalvret::NativeData
