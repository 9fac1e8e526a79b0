// Shared-memory window of the base board: blocks allocated by the driver
// (interface 1.00) or from a local block list (older interfaces), and byte
// transfers through the window position.
#include "bcLib_local.h"

#include <cstring>
#include <new>

// Hands out blocks of the shared-memory window and moves bytes between it and local memory. With
// the 1.00 interface the driver allocates; otherwise a doubly linked list kept here does, split on
// allocation and merged on release. Transfers set the device's position and then read or write
// from there. One mutex, semShm, covers the list, the started flag and the position; the functions
// ending in Old do not take it themselves, so their callers hold it. Blocks can be allocated only
// between bcShmInit and bcShmExit.
const char* bcShmVersion = "\nbcShm Ver.0.20 Build:" __DATE__ " " __TIME__ "\n";

namespace {

// The local list covers 0x1000..0x80000; the first 4 KiB are never handed out.
constexpr PxUint32 kListStart = 0x1000;
constexpr PxUint32 kListSize = BC_SHM_SIZE - kListStart;

// One stretch of the window. Nodes follow each other in offset order without gaps, and two free
// nodes are never neighbours.
struct ShmNode {
    ShmNode* next;
    ShmNode* prev;
    PxBool   used;
    PxUint32 offset;
    PxUint32 size;
};

// The tail is an end marker of size 0, marked used and never handed out; it gives every real node
// a next node.
struct ShmList {
    ShmNode* head = nullptr;
    ShmNode* tail = nullptr;
} s_sml;

PxBool s_shmStarted = PX_FALSE;

void FreeList()
{
    ShmNode* node = s_sml.head;
    while (node) {
        // The link is read before the node is deleted.
        ShmNode* next = node->next;
        delete node;
        node = next;
    }
    s_sml.head = s_sml.tail = nullptr;
}

PxSint32 SetPosition(JxDevice* device, PxUint32 offset)
{
    return device->Ioctl(BC_IOCTL_SET_POSITION, uintptr_t(offset));
}

}  // namespace

// ---- list (older interfaces) ---------------------------------------------------------
PxSint32 bcShmInitOld()
{
    // Any earlier list goes first, so starting again forgets all blocks handed out before.
    FreeList();
    ShmNode* free = new (std::nothrow) ShmNode{nullptr, nullptr, PX_FALSE, kListStart, kListSize};
    ShmNode* tail = new (std::nothrow) ShmNode{nullptr, nullptr, PX_TRUE, 0, 0};
    if (!free || !tail) {
        // Either pointer may be null here, and deleting null does nothing. The list stays empty
        // and bcShmInit reports failure.
        delete free;
        delete tail;
        return 0;
    }
    free->next = tail;
    tail->prev = free;
    s_sml.head = free;
    s_sml.tail = tail;
    return 1;
}

void bcShmExitOld() { FreeList(); }

// First fit from the low end. Offset 0 can mean failure because the list starts at 0x1000.
PxUint32 bcShmAllocOld(PxUint32 size)
{
    if (size == 0 || size > BC_SHM_SIZE) return 0;
    // Rounds up to the next multiple of 16 above size: 15 gives 16, but 16 gives 32 and 0x400
    // gives 0x410.
    const PxUint32 block = (size | 0xFu) + 1;
    for (ShmNode* node = s_sml.head; node && node != s_sml.tail; node = node->next) {
        if (node->used || node->size < block) continue;
        if (node->size > block) {
            // From a fresh list a 0x400 request leaves 0x1000 with size 0x410 used, and a free
            // rest at 0x1410 with size 0x7EBF0. The rest is created before any link changes, so
            // running out of memory leaves the list intact.
            ShmNode* rest = new (std::nothrow)
                ShmNode{node->next, node, PX_FALSE, node->offset + block, node->size - block};
            if (!rest) return 0;
            node->next->prev = rest;
            node->next = rest;
        }
        node->used = PX_TRUE;
        node->size = block;
        return node->offset;
    }
    return 0;
}

// Only the exact start offset of a used block matches; an offset inside a block, or one already
// freed, returns 0.
PxSint32 bcShmFreeOld(PxUint32 offset)
{
    ShmNode* node = s_sml.head;
    while (node && node != s_sml.tail && !(node->used && node->offset == offset)) node = node->next;
    if (!node || node == s_sml.tail) return 0;
    node->used = PX_FALSE;
    ShmNode* next = node->next;
    // Merging one neighbour on each side is enough, since free nodes never stand side by side.
    if (next && next != s_sml.tail && !next->used) {
        node->size += next->size;
        node->next = next->next;
        next->next->prev = node;
        delete next;
    }
    ShmNode* prev = node->prev;
    if (prev && !prev->used) {
        node->offset = prev->offset;
        node->size += prev->size;
        node->prev = prev->prev;
        if (prev->prev) prev->prev->next = node;
        // The node that was freed survives and the one before it is deleted, so the head has to
        // move when that was the first.
        if (s_sml.head == prev) s_sml.head = node;
        delete prev;
    }
    return 1;
}

PxSint32 bcShmDebugBlocks(PxUint32* triples, PxSint32 max)
{
    std::lock_guard<std::mutex> lock(bcState().semShm);
    PxSint32 n = 0;
    // Counting goes on past max, so the return value tells how many triples a full listing needs.
    for (ShmNode* node = s_sml.head; node && node != s_sml.tail; node = node->next, ++n) {
        if (n < max) {
            triples[n * 3 + 0] = node->offset;
            triples[n * 3 + 1] = node->size;
            triples[n * 3 + 2] = PxUint32(node->used);
        }
    }
    return n;
}

// ---- start and end -------------------------------------------------------------------
PxSint32 bcShmInit()
{
    std::lock_guard<std::mutex> lock(bcState().semShm);
    s_shmStarted = PX_FALSE;
    if (!bcState().use100 && !bcShmInitOld()) return 0;
    s_shmStarted = PX_TRUE;
    return 1;
}

void bcShmExit()
{
    std::lock_guard<std::mutex> lock(bcState().semShm);
    bcShmExitOld();
    s_shmStarted = PX_FALSE;
}

// ---- blocks --------------------------------------------------------------------------
PxUint32 bcShmAlloc(PxUint32 size)
{
    if (size == 0 || size > BC_SHM_SIZE) return 0;
    BcDriverState& st = bcState();
    std::lock_guard<std::mutex> lock(st.semShm);
    if (!s_shmStarted || !st.device) return 0;
    if (st.use100) {
        // The word carries the size in and the offset out.
        PxUint32 word = size;
        if (st.device->Ioctl(BC_IOCTL_SHM_ALLOC, uintptr_t(&word)) < 0) return 0;
        return word;
    }
    return bcShmAllocOld(size);
}

PxSint32 bcShmFree(PxUint32 offset)
{
    BcDriverState& st = bcState();
    std::lock_guard<std::mutex> lock(st.semShm);
    if (!s_shmStarted || !st.device) return 0;
    if (st.use100) {
        PxUint32 word = offset;
        if (st.device->Ioctl(BC_IOCTL_SHM_FREE, uintptr_t(&word)) < 0) return 0;
        return PxSint32(word);
    }
    return bcShmFreeOld(offset);
}

// ---- transfers -----------------------------------------------------------------------
PxSint32 bcShmCopyFrom(void* dst, PxUint32 offset, PxUint32 count)
{
    BcDriverState& st = bcState();
    std::lock_guard<std::mutex> lock(st.semShm);
    if (!st.device || !dst) return -1;
    // Position and transfer stay under one lock, or another thread could move the position in
    // between. The count returned can be short, so callers compare it with what they asked for.
    if (SetPosition(st.device, offset) < 0) return -1;
    return st.device->Read(dst, count);
}

PxSint32 bcShmCopyTo(PxUint32 offset, const void* src, PxUint32 count)
{
    BcDriverState& st = bcState();
    std::lock_guard<std::mutex> lock(st.semShm);
    if (!st.device || !src) return -1;
    if (SetPosition(st.device, offset) < 0) return -1;
    return st.device->Write(src, count);
}

// A failed read gives 0, which looks the same as a stored 0; use bcShmCopyFrom where that matters.
PxUint32 bcShmReadl(PxUint32 offset)
{
    PxUint32 v = 0;
    bcShmCopyFrom(&v, offset, sizeof v);
    return v;
}

PxSint32 bcShmReadw(PxUint32 offset)
{
    // The signed type extends the sign on return: 0xFFFE comes back as -2.
    PxSint16 v = 0;
    bcShmCopyFrom(&v, offset, sizeof v);
    return v;
}

PxSint32 bcShmReadb(PxUint32 offset)
{
    PxSint8 v = 0;
    bcShmCopyFrom(&v, offset, sizeof v);
    return v;
}

// The three writers drop the transfer's result, so a caller that must know calls bcShmCopyTo
// itself.
void bcShmWritel(PxUint32 value, PxUint32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
void bcShmWritew(PxUint16 value, PxUint32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
void bcShmWriteb(PxUint8 value, PxUint32 offset) { bcShmCopyTo(offset, &value, sizeof value); }
