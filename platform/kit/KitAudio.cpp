// Middleware kit stand-in, cue-sheet side: a first-fit heap in the caller's
// buffer, silent cue players on the kit's clock, effect patches.
#include "KitAudio.h"
#include "KitFormats.h"
#include "KitFramework.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Keeps a heap inside the caller's buffer and runs silent cue players from it. A heap is a list of
// block headers in address order, and players and cue sheets are records allocated there.
// criAuPly_PlayCue copies a cue's duration and loop flag into the player and marks it as
// preparing; criAu_ExecuteMain then moves each player on by at most one state per call, so no cue
// advances without it. Parameter setup must succeed before criAu_Initialize, and that before
// criAu_ExecuteMain. Player slots, effects and callbacks are shared by the whole file without a
// lock.
struct Block {
    Block*   next;    // by address
    uint8_t* start;   // first byte this block takes
    uint32_t total;   // bytes from start to the payload's end
    uint32_t size;    // payload bytes asked for
};

}  // namespace

// Lives at the start of the buffer it manages. Blocks lie between area and end (exclusive), and
// head is null while nothing is allocated.
struct KitCriHeap {
    uint8_t* area;
    uint8_t* end;
    Block*   head;
};

// The entries point into the caller's data, which must outlive the sheet or its next SetData. The
// heap is kept so that Destroy can return the record to where it came from.
struct KitCriAuCueSheet {
    const KitCueEntry* entry;
    int32_t            count;
    CriHeap            heap;
};

// startMicro means something only once the status is PLAYING. The record is released without a
// destructor call, so its fields must stay plain data.
struct KitCriAuPly {
    int32_t  status;
    int32_t  patch;
    uint32_t cueId;
    uint32_t durationMs;
    bool     loop;
    uint64_t startMicro;
    int32_t  plays;
    float    volume, pitch, angle, wet0;
    float    partVolume[KIT_AU_MAX_PARTS], partPitch[KIT_AU_MAX_PARTS];
    float    partAngle[KIT_AU_MAX_PARTS], partWet0[KIT_AU_MAX_PARTS];
    uint32_t control;
    int32_t  priorityMode;
    CriHeap  heap;
    CriAuCueSheet sheet;   // of the cue started last
};

namespace {

// ---- module state: cleared by criAu_Finalize where it belongs to the system ----------
constexpr int kMaxPlayers = 256;
bool                   s_heapUp;
bool                   s_setupDone;
bool                   s_initialized;
CriAuInitPrm_HARWICK   s_prm;
int32_t                s_processTimeMode;
int32_t                s_executeCount;
CriAuErrCbFunc         s_errCb;
CriAuWarningCbFunc     s_warnCb;
CriAuVoiceCancelCbFunc s_cancelCb;
// A null entry is a free slot. Players keep their slot for life, so gaps can appear and loops must
// skip them.
KitCriAuPly*           s_player[kMaxPlayers];
int32_t                s_sheets;
// Armed by the test hooks: a nonzero code makes the next call fail once and is then cleared.
int32_t                s_failSetup;
int32_t                s_failInit;
KitAuEffect            s_effect[4] = {{-1, 0, 0, {}, 0}, {-1, 0, 0, {}, 0}, {-1, 0, 0, {}, 0}, {-1, 0, 0, {}, 0}};

void Error(int32_t code)
{
    if (s_errCb) s_errCb(code);
}

void Warning(int32_t code)
{
    if (s_warnCb) s_warnCb(code);
}

// The alignment must be a power of two: AlignUp(0x1018, 16) is 0x1027 with its low four bits
// cleared, 0x1020.
uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

// Maps patches 10 to 13 to entries 0 to 3. Other numbers are reported and give null, so callers
// need no range check of their own.
KitAuEffect* Effect(int32_t patch)
{
    if (patch < CRIAU_FX0 || patch > CRIAU_FX3) {
        Error(CRIAU_ERR_INVALID_VALUE);
        return nullptr;
    }
    return &s_effect[patch - CRIAU_FX0];
}

// Catches only a null handle; a player that was already destroyed is not recognised.
bool Usable(CriAuPly p)
{
    if (p) return true;
    Error(CRIAU_ERR_INVALID_HANDLE);
    return false;
}

}  // namespace

// ---- heap ----------------------------------------------------------------------------------
void criHeap_Initialize() { s_heapUp = true; }
void criHeap_Finalize() { s_heapUp = false; }

// The buffer's start is aligned up first, which may cost a few bytes, and at least 64 bytes must
// remain behind the header. Nothing is allocated elsewhere, so the buffer must outlive the heap.
CriHeap criHeap_Create(void* buffer, int32_t size)
{
    if (!buffer || size <= 0) return nullptr;
    auto* at = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(buffer), alignof(KitCriHeap)));
    uint8_t* end = static_cast<uint8_t*>(buffer) + size;
    if (at + sizeof(KitCriHeap) + 64 > end) return nullptr;
    auto* h = new (at) KitCriHeap{at + sizeof(KitCriHeap), end, nullptr};
    return h;
}

// Only forgets the blocks; the buffer stays the caller's, and pointers into it are no longer
// tracked.
void criHeap_Destroy(CriHeap heap)
{
    if (heap) heap->head = nullptr;
}

// First fit: walks the gaps between neighbouring blocks and takes the first that holds the header,
// the alignment padding and the payload. A size of 0 still yields a block of its own. Null means a
// bad argument or no gap large enough.
void* criHeap_AllocFix(CriHeap heap, int32_t size, const char*, int32_t align)
{
    if (!heap || size < 0) return nullptr;
    // Raising the alignment to that of Block keeps the header, placed directly before the payload,
    // aligned as well. The power-of-two test comes afterwards, so with 8-byte pointers 3 becomes 8
    // and passes, while 12 is refused.
    uintptr_t a = std::max<uintptr_t>(uintptr_t(std::max(align, 1)), alignof(Block));
    if ((a & (a - 1)) != 0) return nullptr;
    uint8_t* cursor = heap->area;
    Block* prev = nullptr;
    Block* cur = heap->head;
    for (;;) {
        uint8_t* gapEnd = cur ? cur->start : heap->end;
        // With a 24-byte header, a cursor at 0x1000 and alignment 16, the payload lands at 0x1020
        // and the header at 0x1008.
        const uintptr_t payload = AlignUp(reinterpret_cast<uintptr_t>(cursor) + sizeof(Block), a);
        if (payload + uintptr_t(size) <= reinterpret_cast<uintptr_t>(gapEnd)) {
            auto* b = reinterpret_cast<Block*>(payload - sizeof(Block));
            // The block starts at the cursor, not at its header, so the padding belongs to it and
            // returns to the gap when it is freed.
            b->start = cursor;
            b->total = uint32_t(payload + uintptr_t(size) - reinterpret_cast<uintptr_t>(cursor));
            b->size = uint32_t(size);
            b->next = cur;
            (prev ? prev->next : heap->head) = b;
            return reinterpret_cast<void*>(payload);
        }
        if (!cur) return nullptr;
        // The next gap begins where this block ends. Gaps are worked out from the neighbours, so
        // freed space needs no merging.
        cursor = cur->start + cur->total;
        prev = cur;
        cur = cur->next;
    }
}

// Unlinking the header is all it takes to free a block. The list is searched for the exact payload
// address, so a pointer from another heap or a second free is reported instead of damaging the
// list.
void criHeap_Free(CriHeap heap, void* mem)
{
    if (!heap || !mem) return;
    Block* prev = nullptr;
    for (Block* b = heap->head; b; prev = b, b = b->next) {
        if (reinterpret_cast<uint8_t*>(b) + sizeof(Block) == mem) {
            (prev ? prev->next : heap->head) = b->next;
            return;
        }
    }
    Error(CRIAU_ERR_INVALID_VALUE);
}

// Counts the bytes asked for, without headers and padding, so the buffer can be full before this
// sum reaches its size. A null heap gives 0.
int32_t criHeap_DebugGetTotalAllocSize(CriHeap heap)
{
    int64_t sum = 0;
    for (Block* b = heap ? heap->head : nullptr; b; b = b->next) sum += b->size;
    return int32_t(sum);
}

// ---- system ----------------------------------------------------------------------------------
int32_t criAu_SetupInitializeParameter_HARWICK(const CriAuInitPrm_HARWICK* prm)
{
    if (s_failSetup) {
        const int32_t code = s_failSetup;
        s_failSetup = 0;
        return code;
    }
    if (!prm || !prm->heap) return -1;
    // Copied, so the caller's structure may go away; the heap it names is still the caller's.
    s_prm = *prm;
    s_setupDone = true;
    return 0;
}

int32_t criAu_Initialize()
{
    if (s_failInit) {
        const int32_t code = s_failInit;
        s_failInit = 0;
        return code;
    }
    // criAu_Finalize clears this flag, so each new start needs the parameters set up again.
    if (!s_setupDone) return -1;
    s_initialized = true;
    s_executeCount = 0;
    return 0;
}

// Removes the callbacks too, so later errors go unreported until they are registered again.
// Players, cue sheets and the execute count are not touched; handles stay valid and must still be
// destroyed by their owner.
void criAu_Finalize()
{
    s_initialized = false;
    s_setupDone = false;
    s_prm = CriAuInitPrm_HARWICK{};
    s_errCb = nullptr;
    s_warnCb = nullptr;
    s_cancelCb = nullptr;
    s_processTimeMode = 0;
    for (KitAuEffect& e : s_effect) e = KitAuEffect{-1, 0, 0, {}, 0};
}

void criAu_SetProcessTimeMode_HARWICK(int32_t mode) { s_processTimeMode = mode; }

void criAu_ExecuteMain()
{
    if (!s_initialized) {
        Error(CRIAU_ERR_NOT_INIT);
        return;
    }
    ++s_executeCount;
    // Read once per pass, so cues that begin in the same pass share one start time.
    const uint64_t now = KitNowMicro();
    for (KitCriAuPly* p : s_player) {
        if (!p) continue;
        // The clock starts here and not in criAuPly_PlayCue. A 500 ms cue ends in the first pass
        // at least 500000 microseconds after this one, and even a 0 ms cue needs a second pass to
        // end.
        if (p->status == CRIAUPLY_STATUS_PREP) {
            p->status = CRIAUPLY_STATUS_PLAYING;
            p->startMicro = now;
        } else if (p->status == CRIAUPLY_STATUS_PLAYING && !p->loop &&
                   now - p->startMicro >= uint64_t(p->durationMs) * 1000u) {
            p->status = CRIAUPLY_STATUS_PLAYEND;
        }
    }
}

void criAu_SetupErrCallback(CriAuErrCbFunc func) { s_errCb = func; }
void criAu_SetupWarningCallback(CriAuWarningCbFunc func) { s_warnCb = func; }
void criAu_SetupVoiceCancelCallback(CriAuVoiceCancelCbFunc func) { s_cancelCb = func; }

// ---- players ---------------------------------------------------------------------------------
CriAuPly criAuPly_Create(CriHeap heap)
{
    // Looks for a slot before allocating, so a full table takes nothing from the heap. Null covers
    // both a full table and a full heap.
    auto* slot = std::find(std::begin(s_player), std::end(s_player), nullptr);
    void* mem = slot != std::end(s_player) ? criHeap_AllocFix(heap, int32_t(sizeof(KitCriAuPly)), "ply", 16) : nullptr;
    if (!mem) return nullptr;
    // Value initialisation zeroes the rest, which leaves the player in STOP with patch 0, outside
    // the effect range of 10 to 13.
    auto* p = new (mem) KitCriAuPly{};
    p->volume = 1.0f;
    p->heap = heap;
    *slot = p;
    return p;
}

void criAuPly_Destroy(CriAuPly player)
{
    if (!player) return;
    auto* slot = std::find(std::begin(s_player), std::end(s_player), player);
    // The slot is emptied before the memory is released, so criAu_ExecuteMain cannot step a freed
    // player.
    if (slot != std::end(s_player)) *slot = nullptr;
    criHeap_Free(player->heap, player);
}

void criAuPly_SetEffectPatch_HARWICK(CriAuPly player, int32_t patch)
{
    // Effect is called just for its range check. A null player stops the test first, so one bad
    // call reports one error.
    if (Usable(player) && Effect(patch)) player->patch = patch;
}

// Starting a cue on a busy player replaces the old one without a cancel callback. Duration and
// loop flag are copied, so a later SetData on the sheet does not alter a cue already started.
void criAuPly_PlayCue(CriAuPly player, CriAuCueSheet sheet, uint32_t cueId)
{
    if (!Usable(player)) return;
    if (!sheet) {
        Error(CRIAU_ERR_INVALID_CUESHEET);
        return;
    }
    const KitCueEntry* e = nullptr;
    for (int32_t i = 0; i < sheet->count; ++i) {
        // The search does not stop at a hit, so of several entries with the same id the last one
        // is used.
        if (sheet->entry[i].cueId == cueId) e = &sheet->entry[i];
    }
    if (!e) {
        // An unknown cue also stops what was playing, but cueId, sheet and the play count keep
        // their earlier values.
        player->status = CRIAUPLY_STATUS_STOP;
        Warning(CRIAU_WARN_NO_WAVEDATA);
        return;
    }
    player->cueId = cueId;
    player->sheet = sheet;
    player->durationMs = e->durationMs;
    player->loop = e->loop != 0;
    player->status = CRIAUPLY_STATUS_PREP;
    ++player->plays;
    KitReportPlay("cue %u plays for %u ms%s", unsigned(cueId), unsigned(e->durationMs), player->loop ? " (loop)" : "");
}

void criAuPly_Stop(CriAuPly player)
{
    if (Usable(player)) player->status = CRIAUPLY_STATUS_STOP;
}

// A null player gives the error status directly, without going through the error callback.
int32_t criAuPly_GetStatus(CriAuPly player) { return player ? player->status : CRIAUPLY_STATUS_ERROR; }

void criAuPly_SetVolume(CriAuPly player, float v)
{
    if (Usable(player)) player->volume = v;
}
void criAuPly_SetPitch(CriAuPly player, float v)
{
    if (Usable(player)) player->pitch = v;
}
void criAuPly_SetPan3dAngleOffset(CriAuPly player, float v)
{
    if (Usable(player)) player->angle = v;
}
void criAuPly_SetWet0SendOffset(CriAuPly player, float v)
{
    if (Usable(player)) player->wet0 = v;
}

namespace {

// Shared by the four per-part setters, which pass the array to change as a member pointer. Parts 0
// to 7 are valid; others are reported and change nothing.
void SetPart(CriAuPly player, int32_t part, float v, float (KitCriAuPly::*field)[KIT_AU_MAX_PARTS])
{
    if (!Usable(player)) return;
    if (part < 0 || part >= KIT_AU_MAX_PARTS) {
        Error(CRIAU_ERR_INVALID_VALUE);
        return;
    }
    (player->*field)[part] = v;
}

}  // namespace

void criAuPly_SetVolumeIcsPart(CriAuPly p, int32_t part, float v) { SetPart(p, part, v, &KitCriAuPly::partVolume); }
void criAuPly_SetPitchIcsPart(CriAuPly p, int32_t part, float v) { SetPart(p, part, v, &KitCriAuPly::partPitch); }
void criAuPly_SetPan3dAngleOffsetIcsPart(CriAuPly p, int32_t part, float v)
{
    SetPart(p, part, v, &KitCriAuPly::partAngle);
}
void criAuPly_SetWet0SendOffsetIcsPart(CriAuPly p, int32_t part, float v)
{
    SetPart(p, part, v, &KitCriAuPly::partWet0);
}

void criAuPly_SetControlIcs(CriAuPly player, uint32_t control)
{
    if (Usable(player)) player->control = control;
}

void criAuPly_SetPriorityMode(CriAuPly player, int32_t mode)
{
    if (Usable(player)) player->priorityMode = mode;
}

// ---- cue sheets --------------------------------------------------------------------------------
CriAuCueSheet criAuCueSheet_Create(CriHeap heap)
{
    void* mem = criHeap_AllocFix(heap, int32_t(sizeof(KitCriAuCueSheet)), "cue", 16);
    if (!mem) return nullptr;
    // Counted only after the allocation succeeded, to match the decrement in
    // criAuCueSheet_Destroy.
    ++s_sheets;
    return new (mem) KitCriAuCueSheet{nullptr, 0, heap};
}

int32_t criAuCueSheet_SetData(CriAuCueSheet sheet, const void* data, int32_t size)
{
    if (!sheet) return -1;
    // Emptied before the checks, so rejected data cannot leave the previous entries in use.
    sheet->entry = nullptr;
    sheet->count = 0;
    KitCueSheetHeader h{};
    // The header is copied out because the data's alignment has not been checked yet. Short or
    // null data leaves it zeroed.
    if (data && size >= int32_t(sizeof h)) memcpy(&h, data, sizeof h);
    // The size must cover the header and every entry it announces, and the data must be aligned
    // because the entries are read in place. Bytes beyond the last entry are accepted.
    const bool ok = data && size >= int32_t(sizeof h) && h.magic == KIT_CUE_MAGIC && h.version == 1 &&
                    sizeof h + sizeof(KitCueEntry) * size_t(h.count) <= size_t(size) &&
                    reinterpret_cast<uintptr_t>(data) % alignof(KitCueEntry) == 0;
    if (!ok) {
        Error(CRIAU_ERR_INVALID_CUESHEET);
        return CRIAU_ERR_INVALID_CUESHEET;
    }
    sheet->entry = reinterpret_cast<const KitCueEntry*>(static_cast<const uint8_t*>(data) + sizeof h);
    sheet->count = h.count;
    return 0;
}

void criAuCueSheet_Destroy(CriAuCueSheet sheet)
{
    if (!sheet) return;
    // Voices still playing from it are cancelled.
    for (KitCriAuPly* p : s_player) {
        if (!p || p->sheet != sheet) continue;
        // Cleared for finished players as well, so none keeps a pointer to the freed sheet; only
        // those preparing or playing are stopped and reported.
        p->sheet = nullptr;
        if (p->status == CRIAUPLY_STATUS_PREP || p->status == CRIAUPLY_STATUS_PLAYING) {
            p->status = CRIAUPLY_STATUS_STOP;
            // Called last, with the player already stopped and detached; the loop does not touch
            // the player afterwards.
            if (s_cancelCb) s_cancelCb(p);
        }
    }
    --s_sheets;
    criHeap_Free(sheet->heap, sheet);
}

// ---- effects --------------------------------------------------------------------------------------
void criAu_SetEffect_HARWICK(int32_t patch, int32_t type)
{
    if (KitAuEffect* e = Effect(patch)) {
        if (type < CRIAU_REVERB || type > CRIAU_RING_MODULATOR) Error(CRIAU_ERR_INVALID_VALUE);
        else e->type = type;
    }
}

void criAu_SetEffectParameter_HARWICK(int32_t patch, int32_t property, const void* value, int32_t size)
{
    KitAuEffect* e = Effect(patch);
    if (!e) return;
    // The value must fit the 16-byte store; anything else leaves the previous parameter in place.
    if (!value || size <= 0 || size > int32_t(sizeof e->value)) {
        Error(-900);
        return;
    }
    e->property = property;
    memcpy(e->value, value, size_t(size));
    // A shorter value leaves old bytes behind it, so only the first valueSize bytes count.
    e->valueSize = size;
}

void criAu_SetEffectVolume_HARWICK(int32_t patch, float volume)
{
    if (KitAuEffect* e = Effect(patch)) e->volume = volume;
}

// ---- test hooks ------------------------------------------------------------------------------------
KitAuPlayerInfo KitAuGetPlayerInfo(CriAuPly p)
{
    KitAuPlayerInfo i{};
    // A null player yields a zeroed record, with live false telling it apart from a stopped
    // player.
    if (!p) return i;
    i.live = true;
    i.status = p->status;
    i.patch = p->patch;
    i.cueId = p->cueId;
    i.plays = p->plays;
    i.volume = p->volume;
    i.pitch = p->pitch;
    i.angle = p->angle;
    i.wet0 = p->wet0;
    std::copy(std::begin(p->partVolume), std::end(p->partVolume), i.partVolume);
    std::copy(std::begin(p->partPitch), std::end(p->partPitch), i.partPitch);
    std::copy(std::begin(p->partAngle), std::end(p->partAngle), i.partAngle);
    std::copy(std::begin(p->partWet0), std::end(p->partWet0), i.partWet0);
    i.control = p->control;
    i.priorityMode = p->priorityMode;
    return i;
}

KitAuState KitAuGetState()
{
    KitAuState s{};
    s.heapUp = s_heapUp;
    s.initialized = s_initialized;
    s.setupDone = s_setupDone;
    s.prm = s_prm;
    s.processTimeMode = s_processTimeMode;
    s.executeCount = s_executeCount;
    // Counts the occupied slots, so the number follows creation and destruction without a counter
    // of its own.
    s.players = int32_t(std::count_if(std::begin(s_player), std::end(s_player), [](KitCriAuPly* p) { return p; }));
    s.sheets = s_sheets;
    s.errCb = s_errCb != nullptr;
    s.warnCb = s_warnCb != nullptr;
    s.cancelCb = s_cancelCb != nullptr;
    std::copy(std::begin(s_effect), std::end(s_effect), s.effect);
    return s;
}

int32_t KitAuCueSheetCount(CriAuCueSheet sheet) { return sheet ? sheet->count : 0; }
void KitAuInjectError(int32_t code) { Error(code); }
void KitAuInjectWarning(int32_t code) { Warning(code); }
// Passing 0 disarms a failure that has not been used yet.
void KitAuFailSetup(int32_t code) { s_failSetup = code; }
void KitAuFailInitialize(int32_t code) { s_failInit = code; }

// Bypasses the normal transitions: forcing PLAYING does not set startMicro, so the next pass
// measures from the earlier start time.
void KitAuSetPlayerStatus(CriAuPly player, int32_t status)
{
    if (player) player->status = status;
}
