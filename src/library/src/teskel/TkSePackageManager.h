// The sound-effect package manager: cue sheets registered from chunks in
// memory, a fixed set of kit players (units) made at start, play requests,
// and the effect patches. One implementation over the kit's cue players.
#pragma once
#include "PxBase.h"
#include "TkSe.h"

#include "KitAudio.h"

// The interface the flat C functions call. The PxBool methods answer PX_FALSE when a request is
// refused, and callers own the object that Create returns.
class TkSePackageManager : public PxBase {
public:
    // Package handles are counted from 1, so 0 is free to mean failure in EntryPackage and every
    // package in DestructPackage.
    static constexpr PxUint32 InvalidPackageHandle = 0;
    static TkSePackageManager* Create();   // a new TkSePackageManager10Harw

    ~TkSePackageManager() override = default;
    virtual PxBool Init(const TkSeInitParameter* param) = 0;
    virtual PxBool Finish() = 0;
    virtual void   Execute() = 0;
    virtual PxBool EntryPackage(PxChunk* chunk, PxUint32* handle) = 0;
    virtual PxBool DestructPackage(PxUint32 handle) = 0;
    virtual void*  HeapAlloc(PxUint32 size) = 0;
    virtual void   HeapFree(void* address) = 0;
    virtual PxBool Play(const TkSeUnit* unit) = 0;
    virtual PxBool Stop(const TkSeUnit* unit) = 0;
    virtual PxBool StopAll() = 0;
    virtual PxBool GetState(const TkSeUnit* unit, TK_SE_UNIT_STATUS* state) = 0;
    virtual PxBool SetErrorCallBack(TkCriAudioErrorCallBack function) = 0;
    virtual PxBool Update(const TkSeUnit* unit) = 0;
    virtual PxBool SetVolume(const TkSeUnit* unit) = 0;
    virtual PxBool SetPitch(const TkSeUnit* unit) = 0;
    virtual PxBool SetPan3dAngle(const TkSeUnit* unit) = 0;
    virtual PxBool SetControlIcs(const TkSeUnit* unit) = 0;
    virtual PxBool SetWet0OffsetLevel(const TkSeUnit* unit) = 0;
    virtual PxBool SetPriorityMode(const TkSeUnit* unit) = 0;
    virtual PxBool Set(const TkSeUnit* unit) = 0;
    virtual PxFloat32 ConvertPanpot2Pan3dAngle(PxFloat32 pan) = 0;
    virtual PxBool SetEffect(TK_FX_SLOT slot, TK_EFFECT_TYPE type) = 0;
    virtual PxBool SetEffectParameter(TK_FX_SLOT slot, PxSint32 property, const void* value, PxSint32 size) = 0;
    virtual PxBool SetEffectVolume(TK_FX_SLOT slot, PxFloat32 volume) = 0;
};

// Keeps two records: a linked list of registered packages and an array of units whose index is the
// unit id. Init makes the units, EntryPackage adds cue sheets, and a play request joins one of
// each. All kit objects come from m_Heap, so they must be gone before the heap is.
class TkSePackageManager10Harw : public TkSePackageManager {
public:
    TkSePackageManager10Harw();
    ~TkSePackageManager10Harw() override;   // Finish
    // The object owns the buffer, the heap and both records, and a copy would release them a
    // second time.
    TkSePackageManager10Harw(const TkSePackageManager10Harw&) = delete;
    TkSePackageManager10Harw& operator=(const TkSePackageManager10Harw&) = delete;

    PxBool Init(const TkSeInitParameter* param) override;
    PxBool Finish() override;
    void   Execute() override;
    PxBool EntryPackage(PxChunk* chunk, PxUint32* handle) override;
    PxBool DestructPackage(PxUint32 handle) override;
    void*  HeapAlloc(PxUint32 size) override;
    void   HeapFree(void* address) override;
    PxBool Play(const TkSeUnit* unit) override;
    PxBool Stop(const TkSeUnit* unit) override;
    PxBool StopAll() override;
    PxBool GetState(const TkSeUnit* unit, TK_SE_UNIT_STATUS* state) override;
    PxBool SetErrorCallBack(TkCriAudioErrorCallBack function) override;
    PxBool Update(const TkSeUnit* unit) override;
    PxBool SetVolume(const TkSeUnit* unit) override;
    PxBool SetPitch(const TkSeUnit* unit) override;
    PxBool SetPan3dAngle(const TkSeUnit* unit) override;
    PxBool SetControlIcs(const TkSeUnit* unit) override;
    PxBool SetWet0OffsetLevel(const TkSeUnit* unit) override;
    PxBool SetPriorityMode(const TkSeUnit* unit) override;
    PxBool Set(const TkSeUnit* unit) override;
    PxFloat32 ConvertPanpot2Pan3dAngle(PxFloat32 pan) override;
    PxBool SetEffect(TK_FX_SLOT slot, TK_EFFECT_TYPE type) override;
    PxBool SetEffectParameter(TK_FX_SLOT slot, PxSint32 property, const void* value, PxSint32 size) override;
    PxBool SetEffectVolume(TK_FX_SLOT slot, PxFloat32 volume) override;

    // For tests and diagnostics.
    PxUint32 GetPackageCount() const { return m_PackageCount; }
    // Unlike the play requests, this looks only at the unit array and not at the ready flag.
    CriAuPly GetUnitPlayer(PxUint32 unitId) const;   // null for a bad id or before Init
    PxBool   IsReady() const { return m_FlagReady; }

private:
    // One registered cue sheet, allocated singly and linked through next with the newest first.
    struct PackageInfo {
        CriAuCueSheet cuesheet;
        PxUint32      handle;
        PackageInfo*  next;
    };
    // One kit player with the values last requested for it. These are the manager's own copies, so
    // a request record need not outlive the call.
    struct UnitInfo {
        CriAuPly  auply;
        // The unit's own index in the array, not a package handle. Stop prints it in its log line.
        PxUint32  handle;
        PxFloat32 volume;
        PxSint32  pitch;
        PxFloat32 ang_ofst;
        PxUint32  control;
        PxFloat32 wet0_ofst;
        PxUint32  priorityMode;
        PxUint32  status;
    };
    // A bit mask of the values to store and send. For example, kVolume | kPitch is 3 and leaves
    // the other four alone.
    enum Apply : PxUint32 { kVolume = 1, kPitch = 2, kAngle = 4, kWet0 = 8, kControl = 16, kPriority = 32 };

    PackageInfo* _findPackage(PxUint32 handle) const;
    // Returns null for a request that must be refused. Stop passes PX_FALSE for needPackage, since
    // a player can be stopped after its package has gone.
    UnitInfo*    _checkRequest(const TkSeUnit* unit, PxBool needPackage) const;
    void         _apply(UnitInfo* info, const TkSeUnit* unit, PxUint32 what);
    // Destroys the record but does not unlink it, so the caller must mend the list.
    void         _releasePackage(PackageInfo* info);

    PxUint32     m_MaxPackage;
    // Length of the array at m_pUnitInfo, and the bound each unit id is tested against.
    PxUint32     m_MaxUnit;
    // Memory that m_Heap is built in. It must stay until the heap has been destroyed.
    void*        m_pBuffer;
    CriHeap      m_Heap;
    PackageInfo* m_pPackageInfo;
    PxUint32     m_PackageCount;
    // The next handle to give out. It starts at 1 and only counts up, also across Finish and a new
    // Init, so a handle from an earlier run does not match a later package.
    PxUint32     m_PackageHandleCount;
    UnitInfo*    m_pUnitInfo;
    // Set as the last step of Init and cleared as the last step of Finish.
    PxBool       m_FlagReady;
};

// Kit patch of an effect slot and kit effect of a type.
PxSint32 TkSePatchOfSlot(TK_FX_SLOT slot);
PxSint32 TkSeKitEffectOfType(TK_EFFECT_TYPE type);
