// The player's small-block pool (free lists in 32-byte size classes, so a
// file loaded after another reuses its blocks) and the deferred-release set
// that frees records shared by pointer between frames exactly once.
#pragma once
#include "zelTypes.h"

#include <set>
#include <vector>

namespace zel {

class Allocator {
public:
    // The header in front of every block handed out; the payload follows it.
    struct block {
        block* next;   // free-list link, meaningful only while the block is free
        size_t size;   // rounded payload size
    };
    static constexpr int    kClassCount = 9;     // classes 0, 32, ..., 256 bytes
    static constexpr size_t kClassStep = 32;

    Allocator() = default;
    ~Allocator() { clear(); }
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // The process-wide pool; never destroyed, so values freed during static
    // destruction still have somewhere to go.
    static Allocator& instance();

    // n rounded up to a multiple of 32; classes up to 256 bytes come from the
    // free lists when they can. Never null: running out of memory stops.
    void* allocate(size_t n);
    void* allocate(size_t n, int value);   // the first n bytes set to value
    // Blocks never shrink: p itself when it already holds n bytes; otherwise a
    // new block with p's bytes copied and p released. p may be null.
    void* reallocate(void* p, size_t n);
    void  deallocate(void* p);   // small blocks go to their free list; null is ignored
    void  clear();               // returns every free-listed block to the system

    static size_t BlockSize(const void* p);   // the rounded size of a live block
    size_t FreeCount(int cls) const;          // blocks waiting in a class's free list

private:
    static Allocator* sm_instance;
    block* m_freeList[kClassCount] = {};
};

// Allocates and constructs a T in the pool (zero-filled first).
template <class T> T* pool_New()
{
    return new (Allocator::instance().allocate(sizeof(T), 0)) T();
}
template <class T> void pool_Delete(T* p)
{
    if (!p) return;
    p->~T();
    Allocator::instance().deallocate(p);
}

// ---- deferred release -----------------------------------------------------------
// Destroys and frees a non-null record of type T.
template <class T> struct deleter {
    void operator()(T* p) const { delete p; }
};
template <> struct deleter<CLIPACTIONS> {
    void operator()(CLIPACTIONS* p) const;   // zel_FreeClipActions
};

class garbage {
public:
    virtual ~garbage() = default;
    virtual const void* get() const = 0;
    virtual void destroy() = 0;   // forgets the record and deletes the wrapper only
};

template <class T> class garbagePointer final : public garbage {
public:
    explicit garbagePointer(T* target) : m_target(target) {}
    ~garbagePointer() override
    {
        if (m_target) deleter<T>()(m_target);
    }
    const void* get() const override { return m_target; }
    void destroy() override
    {
        m_target = nullptr;
        delete this;
    }

private:
    T* m_target;
};

struct garbageSorter {
    bool operator()(const garbage* a, const garbage* b) const { return a->get() < b->get(); }
};
typedef std::set<garbage*, garbageSorter> garbageSet;

template <class T> garbage* garbage_Get(T* record) { return new garbagePointer<T>(record); }
// Inserts g; a second wrapper of the same address is destroyed instead.
void garbage_Insert(garbageSet& set, garbage* g);
// Deletes every wrapper (and so every record once) and empties the set.
void garbage_Free(garbageSet& set);

constexpr int kObjectTableSize = 512;   // character ids 0..511
void misc_AllocStateObjectArray(std::vector<DefinedObject*>& table);

void resource_InitDestractorTable();
void resource_CreateGlobalPool();
void resource_Init();

}  // namespace zel
