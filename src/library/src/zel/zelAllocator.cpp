// Small-block pool and deferred release.
#include "zelAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zel {

// Hands out memory blocks that carry a header just before the payload, and recycles the small
// ones. allocate takes a block from the free list of its size class or from malloc; deallocate
// reads the size back from the header to choose between that list and free. The garbage functions
// keep wrappers in a set ordered by record address, so a record shared by several owners is
// released once, when the set is emptied.
Allocator* Allocator::sm_instance;

namespace {

constexpr size_t kMaxRequest = size_t(1) << 31;   // no record of a file comes near

Allocator::block* Header(const void* p)
{
    return reinterpret_cast<Allocator::block*>(const_cast<void*>(p)) - 1;
}

void* Payload(Allocator::block* b) { return b + 1; }

[[noreturn]] void OutOfMemory(size_t n)
{
    fprintf(stderr, "zel: out of memory (%zu bytes)\n", n);
    abort();
}

}  // namespace

Allocator& Allocator::instance()
{
    if (!sm_instance) sm_instance = new Allocator;
    return *sm_instance;
}

void* Allocator::allocate(size_t n)
{
    if (n > kMaxRequest) OutOfMemory(n);
    // Rounds up to a multiple of 32: 33 gives 64, class 2, while 257 gives 288, class 9, which has
    // no list. Zero stays 0 and still yields a block with its own header.
    const size_t r = (n + kClassStep - 1) & ~(kClassStep - 1);
    const size_t cls = r / kClassStep;
    if (cls < size_t(kClassCount) && m_freeList[cls]) {
        block* b = m_freeList[cls];
        m_freeList[cls] = b->next;
        b->size = r;
        return Payload(b);
    }
    block* b = static_cast<block*>(malloc(sizeof(block) + r));
    if (!b) OutOfMemory(n);
    b->next = nullptr;
    b->size = r;
    return Payload(b);
}

void* Allocator::allocate(size_t n, int value)
{
    void* p = allocate(n);
    memset(p, value, n);
    return p;
}

void* Allocator::reallocate(void* p, size_t n)
{
    const size_t have = p ? Header(p)->size : 0;
    // The header holds the rounded size, so a block requested with 33 bytes can grow to 64 in
    // place.
    if (have >= n) return p;
    void* q = allocate(n);
    if (p) {
        memcpy(q, p, have);
        deallocate(p);
    }
    return q;
}

void Allocator::deallocate(void* p)
{
    if (!p) return;
    block* b = Header(p);
    const size_t cls = b->size / kClassStep;
    if (cls < size_t(kClassCount)) {
        b->next = m_freeList[cls];
        m_freeList[cls] = b;
        return;
    }
    free(b);
}

void Allocator::clear()
{
    for (block*& head : m_freeList) {
        while (head) {
            // The link lives inside the block, so it must be read before the block is freed.
            block* next = head->next;
            free(head);
            head = next;
        }
    }
}

size_t Allocator::BlockSize(const void* p) { return p ? Header(p)->size : 0; }

size_t Allocator::FreeCount(int cls) const
{
    if (cls < 0 || cls >= kClassCount) return 0;
    size_t n = 0;
    for (const block* b = m_freeList[cls]; b; b = b->next) ++n;
    return n;
}

void garbage_Insert(garbageSet& set, garbage* g)
{
    if (!set.insert(g).second) g->destroy();
}

void garbage_Free(garbageSet& set)
{
    // The set's order reads through the wrappers, so nothing may be looked up or inserted between
    // this loop and clear.
    for (garbage* g : set) delete g;
    set.clear();
}

void misc_AllocStateObjectArray(std::vector<DefinedObject*>& table) { table.assign(kObjectTableSize, nullptr); }

void resource_InitDestractorTable() {}
void resource_CreateGlobalPool() {}

void resource_Init()
{
    resource_InitDestractorTable();
    resource_CreateGlobalPool();
}

}  // namespace zel
