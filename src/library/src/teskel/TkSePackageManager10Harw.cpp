// The sound-effect package manager over the kit's cue players.
#include "PxChunk.h"
#include "PxError.h"
#include "PxHeap.h"
#include "TkSePackageManager.h"

#include <cstdint>

namespace {

// Debug builds name each kit error; release builds stay quiet.
void TkCriErrorReport(int32_t code)
{
#if PX_DEBUG
    switch (code) {
    case -1000: PxLogPrint("***[Tk] Error: databuffersize not aligned"); break;
    case -900: PxLogPrint("***[Tk] Error: invalid effect parameter"); break;
    case -202: PxLogPrint("***[Tk] Error: invalid value"); break;
    case -201: PxLogPrint("***[Tk] Error: invalid CriAuPly handle"); break;
    case -120: PxLogPrint("***[Tk] Error: different target data"); break;
    case -119: PxLogPrint("***[Tk] Error: data size bigger than actual data"); break;
    case -118: PxLogPrint("***[Tk] Error: cannot allocate cuesheet"); break;
    case -117: PxLogPrint("***[Tk] Error: invalid cuesheet address"); break;
    case -116: PxLogPrint("***[Tk] Error: cuesheet version old"); break;
    case -115: PxLogPrint("***[Tk] Error: cuesheet not allocated"); break;
    case -109: PxLogPrint("***[Tk] Error: invalid cuesheet"); break;
    case -100: PxLogPrint("***[Tk] Error: invalid cuesheet handle"); break;
    case -6: PxLogPrint("***[Tk] Error: finish more than init time"); break;
    case -2: PxLogPrint("***[Tk] Error: not init"); break;
    case -1: PxLogPrint("***[Tk] Error: not setup"); break;
    default: PxLogPrint("***[Tk] Error: unknown cri error(%d)", code); break;
    }
#else
    (void)code;
#endif
}

void TkCriWarningReport(int32_t code)
{
    // Both known warnings print their code as well as the text, and an unlisted code falls through
    // to the general line.
    switch (code) {
    case -800: PxLogPrint("***[Tk] Warning: (%d)wavedata is not found", code); break;
    case -12: PxLogPrint("***[Tk] Warning: (%d)workarea is not enough", code); break;
    default: PxLogPrint("***[Tk] Warning: unknown cri warning(%d)", code); break;
    }
}

// Registered with the kit although it does nothing: a cancelled voice needs no work here, since
// GetState asks the player itself for its status.
void TkCriVoiceCancel(CriAuPly) {}

#if PX_DEBUG
// Low 32 bits of an address, for the start-up log lines.
unsigned Low32(const void* p) { return unsigned(reinterpret_cast<uintptr_t>(p)); }
#endif

}  // namespace

TkSePackageManager* TkSePackageManager::Create() { return new TkSePackageManager10Harw(); }

PxSint32 TkSePatchOfSlot(TK_FX_SLOT slot)
{
    // Slot 0 and any value outside the four slots, such as TK_FX_SLOT_MAX, both give CRIAU_FX0, so
    // the result is always a valid patch.
    switch (slot) {
    case TK_FX_SLOT_1: return CRIAU_FX1;
    case TK_FX_SLOT_2: return CRIAU_FX2;
    case TK_FX_SLOT_3: return CRIAU_FX3;
    default: return CRIAU_FX0;
    }
}

PxSint32 TkSeKitEffectOfType(TK_EFFECT_TYPE type)
{
    // Types 1 to 11 pass through unchanged, so the enumeration has to keep the kit's own numbers:
    // TK_EFFECT_ECHO goes out as 5. Values outside that range, among them 0 and -1, give
    // CRIAU_REVERB.
    if (type >= TK_EFFECT_AGC_COMPRESSOR && type <= TK_EFFECT_RING_MODULATOR) return PxSint32(type);
    return CRIAU_REVERB;
}

TkSePackageManager10Harw::TkSePackageManager10Harw()
    : m_MaxPackage(0), m_MaxUnit(0), m_pBuffer(nullptr), m_Heap(nullptr), m_pPackageInfo(nullptr),
      m_PackageCount(0), m_PackageHandleCount(1), m_pUnitInfo(nullptr), m_FlagReady(PX_FALSE)
{
}

// Finish returns at once when the manager is not ready, so an explicit Finish before the delete
// does no harm.
TkSePackageManager10Harw::~TkSePackageManager10Harw() { Finish(); }

// ---- start and end -----------------------------------------------------------------------------
PxBool TkSePackageManager10Harw::Init(const TkSeInitParameter* param)
{
    // Builds in layers, each resting on the one before: buffer, heap, kit, players, callbacks. The
    // ready flag comes last, so requests are refused until all of them are in place.
    if (!param) return PX_FALSE;
    // A refused start keeps the limits: the units already made were counted
    // by the old one.
    if (m_FlagReady) return PX_FALSE;
    m_MaxPackage = param->maxPackage;
    // m_MaxUnit has to match the length of the array, so it is not changed while an array exists.
    if (!m_pUnitInfo) m_MaxUnit = param->maxUnit;

    criHeap_Initialize();
    if (!m_pBuffer) {
        m_pBuffer = PxHeapAlloc(param->workSize);
        if (!m_pBuffer) return PX_FALSE;
    }
#if PX_DEBUG
    PxLogPrint("tk init cri au alloc [%x]", Low32(m_pBuffer));
#endif
    // The heap manages the memory at m_pBuffer rather than getting its own, so workSize bounds all
    // that players, cue sheets and HeapAlloc can take together.
    if (!m_Heap) m_Heap = criHeap_Create(m_pBuffer, PxSint32(param->workSize));
    if (!m_Heap) return PX_FALSE;
#if PX_DEBUG
    PxLogPrint("tk init cri au heep [%x]", Low32(m_Heap));
#endif

    // The braces zero the whole structure, so a field not set below reaches the kit as 0.
    CriAuInitPrm_HARWICK prm{};
    prm.heap = m_Heap;
    prm.resetflag = param->au10.resetflag;
    prm.voicenum = param->au10.voicenum;
    prm.voicebuffersize = param->au10.voicebuffersize;
    prm.databuffersize = param->au10.databuffersize;
    prm.tmppcmbuffersize = param->au10.tmppcmbuffersize;
    PxSint32 err = criAu_SetupInitializeParameter_HARWICK(&prm);
    if (err != 0) {
        PxErrorPrint("criAu_SetupInitializeParameter_HARWICK error %d", err);
        PX_TRAP();
    }
    err = criAu_Initialize();
    if (err != 0) {
        PxErrorPrint("criAu_Initialize error %d", err);
        PX_TRAP();
    }
    criAu_SetProcessTimeMode_HARWICK(1);

    // With no units the array stays null and the start still succeeds. Packages can then be
    // registered, but each play request is refused.
    if (m_MaxUnit != 0) {
        if (m_pUnitInfo) return PX_FALSE;
        m_pUnitInfo = static_cast<UnitInfo*>(PxHeapAlloc(sizeof(UnitInfo) * m_MaxUnit));
        if (!m_pUnitInfo) return PX_FALSE;
        // PxHeapAlloc runs no constructors. All records are cleared before the first player is
        // made, so a unit without a player holds null, which is what Finish tests for.
        for (PxUint32 i = 0; i < m_MaxUnit; ++i) m_pUnitInfo[i] = UnitInfo{};
        for (PxUint32 i = 0; i < m_MaxUnit; ++i) {
            UnitInfo& u = m_pUnitInfo[i];
            u.auply = criAuPly_Create(m_Heap);
            if (!u.auply) return PX_FALSE;
            // Handle and index are the same: the third unit made has handle 2 and answers to
            // unitId 2.
            u.handle = i;
            u.volume = 1.0f;
            u.pitch = 0;
        }
    }
    criAu_SetupErrCallback(&TkCriErrorReport);
    criAu_SetupWarningCallback(&TkCriWarningReport);
    criAu_SetupVoiceCancelCallback(&TkCriVoiceCancel);
    // From here EntryPackage, the play requests and the effect setters are accepted.
    m_FlagReady = PX_TRUE;
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::Finish()
{
    // Covers a second call and the destructor running after an explicit Finish. The steps below
    // would otherwise use a heap that is already gone.
    if (!m_FlagReady) return PX_FALSE;
    if (m_pUnitInfo) {
        // Players go before the cue sheets, since a player may still be playing a cue from one of
        // them.
        for (PxUint32 i = 0; i < m_MaxUnit; ++i) {
            if (m_pUnitInfo[i].auply) criAuPly_Destroy(m_pUnitInfo[i].auply);
        }
        PxHeapFree(m_pUnitInfo);
        m_pUnitInfo = nullptr;
    }
    // Handle 0 empties the package list. This has to come before the kit and the heap are shut
    // down, because the sheets were made in that heap.
    DestructPackage(0);
    criAu_Finalize();
    criHeap_Destroy(m_Heap);
    m_Heap = nullptr;
    // The heap works inside this buffer, so the buffer may be freed only after criHeap_Destroy.
    // Blocks from HeapAlloc lie in it too and are invalid from here on.
    PxHeapFree(m_pBuffer);
    m_pBuffer = nullptr;
    criHeap_Finalize();
    m_FlagReady = PX_FALSE;
    return PX_TRUE;
}

// Runs the kit's main work. TkServerExecute calls it after the ADX ports.
void TkSePackageManager10Harw::Execute() { criAu_ExecuteMain(); }

// ---- packages ------------------------------------------------------------------------------------
PxBool TkSePackageManager10Harw::EntryPackage(PxChunk* chunk, PxUint32* handle)
{
    // The limit is on packages held at one time: with maxPackage 2 a third entry is refused until
    // one of the two is destroyed. On refusal the caller's handle is not written.
    if (!handle || m_PackageCount >= m_MaxPackage || !chunk || !m_FlagReady) return PX_FALSE;
    auto* info = static_cast<PackageInfo*>(PxHeapAlloc(sizeof(PackageInfo)));
    if (!info) return PX_FALSE;
    *info = PackageInfo{};
    info->cuesheet = criAuCueSheet_Create(m_Heap);
    if (!info->cuesheet) {
        // The record is not in the list yet, so freeing it is all the clean-up needed. The
        // counters have not moved either.
        PxHeapFree(info);
        return PX_FALSE;
    }
    // Handles are not reused when a package goes. After entries 1 and 2, destroying 1 makes the
    // next handle 3, so an old handle finds nothing.
    info->handle = m_PackageHandleCount++;
    ++m_PackageCount;
    // The sheet reads the chunk's data in place: the chunk outlives the package.
    criAuCueSheet_SetData(info->cuesheet, chunk->GetData(), PxSint32(chunk->GetSize()));
#if PX_DEBUG
    PxLogPrint("***[Tk] Set new CueSheet , handle = %d.", PxSint32(info->handle));
    PxLogPrint("***[Tk] HEAP %d", criHeap_DebugGetTotalAllocSize(m_Heap));
#endif
    // Linking at the head needs no walk and puts the newest package first. Handles, not positions,
    // identify packages, so the order has no other meaning.
    info->next = m_pPackageInfo;
    m_pPackageInfo = info;
    *handle = info->handle;
    return PX_TRUE;
}

void TkSePackageManager10Harw::_releasePackage(PackageInfo* info)
{
    // The sheet goes first because its pointer is stored in the record freed next.
    criAuCueSheet_Destroy(info->cuesheet);
    PxHeapFree(info);
    --m_PackageCount;
}

PxBool TkSePackageManager10Harw::DestructPackage(PxUint32 handle)
{
    if (handle == InvalidPackageHandle) {
        while (m_pPackageInfo) {
            // The next pointer is read before the release, since the record it stands in is freed.
            PackageInfo* next = m_pPackageInfo->next;
            _releasePackage(m_pPackageInfo);
            m_pPackageInfo = next;
        }
        return PX_TRUE;
    }
    // prev trails one record behind p, so the match can be cut out of a singly linked list. It is
    // null when the match is the head, and then m_pPackageInfo itself is moved on.
    PackageInfo* prev = nullptr;
    for (PackageInfo* p = m_pPackageInfo; p; prev = p, p = p->next) {
        if (p->handle != handle) continue;
        (prev ? prev->next : m_pPackageInfo) = p->next;
        // The record is already unlinked, so the list never points at freed memory. The loop must
        // end here, as its step would read p->next.
        _releasePackage(p);
        return PX_TRUE;
    }
    // An unknown handle, or one already destroyed, changes nothing.
    return PX_FALSE;
}

TkSePackageManager10Harw::PackageInfo* TkSePackageManager10Harw::_findPackage(PxUint32 handle) const
{
    // A plain walk, run for each play or setter request, with a length of at most m_MaxPackage.
    for (PackageInfo* p = m_pPackageInfo; p; p = p->next) {
        if (p->handle == handle) return p;
    }
    return nullptr;
}

void* TkSePackageManager10Harw::HeapAlloc(PxUint32 size)
{
    // The block comes from the same heap as players and cue sheets, aligned to 16 bytes, so large
    // requests leave less room for later packages. Before Init and after Finish the result is
    // null.
    return m_Heap ? criHeap_AllocFix(m_Heap, PxSint32(size), "tk", 16) : nullptr;
}

void TkSePackageManager10Harw::HeapFree(void* address)
{
    // The address must come from HeapAlloc of the current run. After Finish there is no heap and
    // the call does nothing.
    if (address && m_Heap) criHeap_Free(m_Heap, address);
}

// ---- play requests ----------------------------------------------------------------------------------
TkSePackageManager10Harw::UnitInfo* TkSePackageManager10Harw::_checkRequest(const TkSeUnit* unit,
                                                                           PxBool needPackage) const
{
    // Unit ids run from 0 to m_MaxUnit - 1, so with 8 units an id of 8 is refused. The null tests
    // come before the request is read.
    if (!m_FlagReady || !unit || !m_pUnitInfo || unit->unitId >= m_MaxUnit) return nullptr;
    // Play relies on this test when it uses the result of _findPackage without checking it again.
    if (needPackage && !_findPackage(unit->packageHandle)) return nullptr;
    return &m_pUnitInfo[unit->unitId];
}

CriAuPly TkSePackageManager10Harw::GetUnitPlayer(PxUint32 unitId) const
{
    return m_pUnitInfo && unitId < m_MaxUnit ? m_pUnitInfo[unitId].auply : nullptr;
}

// Stores what the request carries and applies it: the plain setters for a
// plain cue, the per-part setters for each part of an interactive one.
void TkSePackageManager10Harw::_apply(UnitInfo* u, const TkSeUnit* unit, PxUint32 what)
{
    // Values are stored first and sent from the stored copy below. A value whose bit is not set is
    // neither stored nor sent.
    if (what & kVolume) u->volume = unit->volume;
    if (what & kPitch) u->pitch = unit->pitch;
    if (what & kAngle) u->ang_ofst = unit->ang_ofst;
    if (what & kWet0) u->wet0_ofst = unit->wet0_ofst;
    if (what & kControl) u->control = unit->control;
    if (what & kPriority) u->priorityMode = unit->priorityMode;
    if (unit->partnum <= 0) {
        if (what & kVolume) criAuPly_SetVolume(u->auply, u->volume);
        if (what & kPitch) criAuPly_SetPitch(u->auply, PxFloat32(u->pitch));
        if (what & kAngle) criAuPly_SetPan3dAngleOffset(u->auply, u->ang_ofst);
        if (what & kWet0) criAuPly_SetWet0SendOffset(u->auply, u->wet0_ofst);
    } else {
        // Parts are numbered from 0, so a partnum of 3 sends each chosen value to parts 0, 1 and
        // 2. The count comes from the request and not from the cue.
        for (PxSint32 part = 0; part < unit->partnum; ++part) {
            if (what & kVolume) criAuPly_SetVolumeIcsPart(u->auply, part, u->volume);
            if (what & kPitch) criAuPly_SetPitchIcsPart(u->auply, part, PxFloat32(u->pitch));
            if (what & kAngle) criAuPly_SetPan3dAngleOffsetIcsPart(u->auply, part, u->ang_ofst);
            if (what & kWet0) criAuPly_SetWet0SendOffsetIcsPart(u->auply, part, u->wet0_ofst);
        }
        // The control value belongs to the whole cue, so it is sent once, outside the loop. For a
        // plain cue it is stored but not sent.
        if (what & kControl) criAuPly_SetControlIcs(u->auply, u->control);
    }
    // Priority belongs to the player, so it is sent in the same way for both kinds of cue.
    if (what & kPriority) criAuPly_SetPriorityMode(u->auply, PxSint32(u->priorityMode));
}

PxBool TkSePackageManager10Harw::Play(const TkSeUnit* unit)
{
    // The unit and its package are both checked before anything changes, so a refused request
    // leaves the unit's last values and sound as they were.
    UnitInfo* u = _checkRequest(unit, PX_TRUE);
    if (!u) return PX_FALSE;
    u->volume = unit->volume;
    u->pitch = unit->pitch;
    u->ang_ofst = unit->ang_ofst;
    u->control = unit->control;
    u->wet0_ofst = unit->wet0_ofst;
    u->priorityMode = unit->priorityMode;
    // The effect patch is chosen before the cue starts, unlike the other parameters.
    criAuPly_SetEffectPatch_HARWICK(u->auply, TkSePatchOfSlot(unit->fxslot));
    criAuPly_PlayCue(u->auply, _findPackage(unit->packageHandle)->cuesheet, unit->cueId);
    // The parameters only take once the cue has started.
    _apply(u, unit, kVolume | kPitch | kAngle | kWet0 | kControl);
    // Priority is left out of the mask above and sent here from the value copied at the start, so
    // it goes to the kit once.
    criAuPly_SetPriorityMode(u->auply, PxSint32(u->priorityMode));
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::Stop(const TkSeUnit* unit)
{
    // The package is not looked up, so a sound can be stopped after its package was destroyed.
    UnitInfo* u = _checkRequest(unit, PX_FALSE);
    if (!u) return PX_FALSE;
#if PX_DEBUG
    PxLogPrint("***[Tk] Stop info->handle: %d", PxSint32(u->handle));
    PxLogPrint("***[Tk] HEAP %d", criHeap_DebugGetTotalAllocSize(m_Heap));
#endif
    criAuPly_Stop(u->auply);
    // Volume, pitch and priority return to their start values in the record only; the kit is not
    // told. The next Play overwrites them from its own request.
    u->volume = 1.0f;
    u->pitch = 0;
    u->status = 0;
    u->priorityMode = 0;
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::StopAll()
{
    if (!m_FlagReady || !m_pUnitInfo) return PX_FALSE;
    // Goes through the whole array, whether or not a unit is playing, and resets the same fields
    // as Stop.
    for (PxUint32 i = 0; i < m_MaxUnit; ++i) {
        UnitInfo& u = m_pUnitInfo[i];
        criAuPly_Stop(u.auply);
        u.volume = 1.0f;
        u.pitch = 0;
        u.status = 0;
        u.priorityMode = 0;
    }
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::GetState(const TkSeUnit* unit, TK_SE_UNIT_STATUS* state)
{
    // Needs no package, as the status belongs to the player. On failure the caller's state may be
    // left unwritten, which is why TkSeUnitCheck does not use it then.
    if (!unit || !state || !m_pUnitInfo || unit->unitId >= m_MaxUnit) return PX_FALSE;
    switch (criAuPly_GetStatus(m_pUnitInfo[unit->unitId].auply)) {
    case CRIAUPLY_STATUS_PLAYING: *state = TK_SE_UNIT_STATUS_PLAY; return PX_TRUE;
    // A player that is preparing counts as WAIT like a stopped or finished one, so right after
    // Play a caller may see WAIT before PLAY. WAIT alone does not mean the sound has ended.
    case CRIAUPLY_STATUS_STOP:
    case CRIAUPLY_STATUS_PREP:
    case CRIAUPLY_STATUS_PLAYEND: *state = TK_SE_UNIT_STATUS_WAIT; return PX_TRUE;
    default: return PX_FALSE;
    }
}

PxBool TkSePackageManager10Harw::SetErrorCallBack(TkCriAudioErrorCallBack function)
{
    // Null brings back the built-in reporter, so the kit is not left with a null callback by this
    // call.
    criAu_SetupErrCallback(function ? function : &TkCriErrorReport);
    return PX_TRUE;
}

// Accepts any request, even null, and changes nothing. The setters send their values at once, so
// nothing is waiting to be applied.
PxBool TkSePackageManager10Harw::Update(const TkSeUnit*) { return PX_TRUE; }

// Each setter made from this differs only in its mask. All need a registered package, even though
// the values go to the unit's player and the package is not used further.
#define TK_SE_SETTER(Name, bits)                                  \
    PxBool TkSePackageManager10Harw::Name(const TkSeUnit* unit)   \
    {                                                             \
        UnitInfo* u = _checkRequest(unit, PX_TRUE);               \
        if (!u) return PX_FALSE;                                  \
        _apply(u, unit, bits);                                    \
        return PX_TRUE;                                           \
    }
TK_SE_SETTER(SetVolume, kVolume)
TK_SE_SETTER(SetPitch, kPitch)
TK_SE_SETTER(SetPan3dAngle, kAngle)
TK_SE_SETTER(SetWet0OffsetLevel, kWet0)
TK_SE_SETTER(SetControlIcs, kControl)
TK_SE_SETTER(SetPriorityMode, kPriority)
TK_SE_SETTER(Set, kVolume | kPitch | kAngle | kWet0 | kControl | kPriority)
#undef TK_SE_SETTER

PxFloat32 TkSePackageManager10Harw::ConvertPanpot2Pan3dAngle(PxFloat32 pan) { return pan * 30.0f; }

// ---- effects -------------------------------------------------------------------------------------------
PxBool TkSePackageManager10Harw::SetEffect(TK_FX_SLOT slot, TK_EFFECT_TYPE type)
{
    // The effect calls reach the kit only between a finished Init and Finish. They act on a shared
    // slot, so units whose request names that slot are concerned together.
    if (!m_FlagReady) return PX_FALSE;
    criAu_SetEffect_HARWICK(TkSePatchOfSlot(slot), TkSeKitEffectOfType(type));
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::SetEffectParameter(TK_FX_SLOT slot, PxSint32 property, const void* value,
                                                    PxSint32 size)
{
    if (!m_FlagReady) return PX_FALSE;
    // Value and size are passed on unchecked, and their meaning depends on the property, so they
    // must fit the effect set in that slot.
    criAu_SetEffectParameter_HARWICK(TkSePatchOfSlot(slot), property, value, size);
    return PX_TRUE;
}

PxBool TkSePackageManager10Harw::SetEffectVolume(TK_FX_SLOT slot, PxFloat32 volume)
{
    if (!m_FlagReady) return PX_FALSE;
    criAu_SetEffectVolume_HARWICK(TkSePatchOfSlot(slot), volume);
    return PX_TRUE;
}
