// The render system's handler chain: a pool of 32 slots on three lists (free,
// vertical blank, end of render).
#include "DvNotify.h"
#include "DvSystem.h"
#include "DvSystem_local.h"
#include "PxError.h"
#include "PxTimer.h"

namespace {

constexpr PxUint16 kSlotNum = 32;

enum : PxUint16 { MARK_FREE = 0, MARK_VBLANK = 1, MARK_EOR = 2 };

// A slot sits on exactly one list at a time, and mark says which, so removal finds the right list
// head without a search. Slot id n is always s_slot[n - 1].
struct DvSystemCallbackManage {
    PxUint16                id;     // 1..32
    PxUint16                mark;   // the list it is on
    void                    (*func)();
    DvSystemCallbackManage* prev;
    DvSystemCallbackManage* next;
};

// ---- module state: opened by DvSystemInit, closed by DvSystemFinish ----
DvSystemCallbackManage  s_slot[kSlotNum];
DvSystemCallbackManage* s_free;
DvSystemCallbackManage* s_vblank;
DvSystemCallbackManage* s_eor;

void PushFront(DvSystemCallbackManage*& top, DvSystemCallbackManage* s)
{
    s->prev = nullptr;
    s->next = top;
    if (top) top->prev = s;
    top = s;
}

// A slot with no prev moves the list head on, so top has to be the head of the list that s is
// really on.
void Unlink(DvSystemCallbackManage*& top, DvSystemCallbackManage* s)
{
    if (s->prev) s->prev->next = s->next;
    else if (top == s) top = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}

// Moves the first free slot to the front of chain. Handlers therefore run newest first. A null
// func still takes up a slot, and Run passes over it.
PxUint16 Add(DvSystemCallbackManage*& chain, PxUint16 mark, void (*func)())
{
    DvSystemCallbackManage* s = s_free;
    if (!s) {
        DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_CALLBACK_FULL);
        return 0;
    }
#if PX_DEBUG
    if (s->mark != MARK_FREE) {
        DvNotify(DV_ERRORLEVEL_FATAL, DV_ERRNO_UNEXPECTED_ERROR);
        _pxErrorTrapStop("dv_system_callback", __LINE__);
    }
#endif
    Unlink(s_free, s);
    s->mark = mark;
    s->func = func;
    PushFront(chain, s);
    return s->id;
}

void Run(const DvSystemCallbackManage* chain)
{
    for (const DvSystemCallbackManage* s = chain; s; s = s->next)
        if (s->func) s->func();
}

}  // namespace

void _dvSystemCallbackOpen()
{
    s_free = s_vblank = s_eor = nullptr;
    // Pushing from 32 down to 1 leaves id 1 at the head of the free list, so the first Add after
    // opening returns 1 and the next 2.
    for (PxUint16 i = kSlotNum; i > 0; --i) {
        DvSystemCallbackManage& s = s_slot[i - 1];
        s = DvSystemCallbackManage{PxUint16(i), MARK_FREE, nullptr, nullptr, nullptr};
        PushFront(s_free, &s);
    }
}

void _dvSystemCallbackClose()
{
    // A zeroed mark equals MARK_FREE and the free list is empty, so after closing both Add and
    // Remove fail with a warning.
    for (DvSystemCallbackManage& s : s_slot) s = DvSystemCallbackManage{};
    s_free = s_vblank = s_eor = nullptr;
}

PxUint16 DvSystemCallbackAddVBlankHandler(void (*func)()) { return Add(s_vblank, MARK_VBLANK, func); }
PxUint16 DvSystemCallbackAddEORHandler(void (*func)()) { return Add(s_eor, MARK_EOR, func); }

PxBool DvSystemCallbackRemoveHandler(PxUint16 id)
{
    // The range test comes first because id - 1 indexes the pool: 0 or 33 would read outside it.
    if (id < 1 || id > kSlotNum || s_slot[id - 1].mark == MARK_FREE) {
        DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_CALLBACK_BAD_ID);
        return PX_FALSE;
    }
    DvSystemCallbackManage* s = &s_slot[id - 1];
    Unlink(s->mark == MARK_VBLANK ? s_vblank : s_eor, s);
    s->mark = MARK_FREE;
    s->func = nullptr;
    PushFront(s_free, s);
    return PX_TRUE;
}

void _dvVBlankHandler() { Run(s_vblank); }

void _dvEORHandler()
{
    // Stamped before the handlers run, so their own running time is not part of it.
    _dvSystemSetRenderTime(PxTimerSystemGetCount());
    Run(s_eor);
}
