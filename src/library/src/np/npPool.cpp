// The library's pools over the owner's buffers: attribute components,
// subjects with their frame emitters, and curve keys kept in address order
// so that a curve's keys can be taken as one contiguous run. Tree links.
// Sections: [components] [subjects] [frame emitters] [keys] [tree links] [stats]
#include "npParticle.h"

#include <cstring>

namespace {

// The link sits beside the component, not inside it, and means something only while the block is
// free; creating clears it.
struct ComponentBlock {
    npPARTICLECOMPONENT component;   // first: the block is reached from it
    ComponentBlock*     next;
};
// The subject has to stay the first member, because npParticleReleaseSubject casts its pointer
// straight back to the block.
struct SubjectBlock {
    npPARTICLESUBJECT subject;
    SubjectBlock*     next;
};

// ---- module state: cleared by each pool's Init and Exit ----
ComponentBlock*      s_componentBuf  = nullptr;
// A null head means either that the blocks are all taken or that the pool is not initialised;
// creating answers NP_ERR_EMPTY for both.
ComponentBlock*      s_componentFree = nullptr;
npU32                s_componentCount = 0;
SubjectBlock*        s_subjectBuf  = nullptr;
SubjectBlock*        s_subjectFree = nullptr;
npU32                s_subjectCount = 0;
npPARTICLEFRAMEEMIT* s_emitBuf  = nullptr;
npPARTICLEFRAMEEMIT* s_emitFree = nullptr;
npU32                s_emitCount = 0;
npPARTICLEFKEY*      s_keyBuf  = nullptr;
// Unlike the other free lists, which take a released record back at the head, this one stays in
// ascending address order, and npParticleAllocFKeys depends on it.
npPARTICLEFKEY*      s_keyFree = nullptr;
npU32                s_keyCount = 0;
npU32                s_keysInUse = 0;

// Walks the whole list, so the cost grows with the number of free blocks. It needs a member called
// next, which is why frame emitters are counted separately.
template <class T>
npU32 CountFree(const T* head)
{
    npU32 n = 0;
    for (; head; head = head->next) ++n;
    return n;
}

}  // namespace

// ---- [components] ------------------------------------------------------------
size_t npParticleComponentBlockSize() { return sizeof(ComponentBlock); }

// The memory stays the caller's and must outlive the pool. A non-null s_componentBuf marks the
// pool as running, so a second call is refused until the exit. Bytes beyond the last whole block
// go unused.
npU32 npParticleInitComponentFactory(void* buf, unsigned len)
{
    if (s_componentBuf) return NP_ERR_ALREADY;
    const npU32 count = len / sizeof(ComponentBlock);
    if (!buf || count == 0) return NP_ERR_BUFFER;
    memset(buf, 0, len);
    s_componentBuf = static_cast<ComponentBlock*>(buf);
    s_componentCount = count;
    for (npU32 i = 0; i < count; ++i) s_componentBuf[i].next = i + 1 < count ? &s_componentBuf[i + 1] : nullptr;
    s_componentFree = s_componentBuf;
    return NP_OK;
}

void npParticleExitComponentFactory()
{
    // Nothing is freed here. A component released after this would put a block of the old buffer
    // on the free list.
    s_componentBuf = s_componentFree = nullptr;
    s_componentCount = 0;
}

npU32 npParticleCreateComponent(npPARTICLECOMPONENT** out)
{
    ComponentBlock* block = s_componentFree;
    if (!block) return NP_ERR_EMPTY;
    s_componentFree = block->next;
    block->next = nullptr;
    *out = &block->component;
    return NP_OK;
}

void npParticleReleaseComponent(npPARTICLECOMPONENT* component)
{
    if (!component) return;
    // Unlinking must come before the clearing below, which wipes the parent and sibling links that
    // the pop needs and would leave the parent pointing at a free block.
    if (component->Node.m_pParent) npParticlePopNode(&component->Node);
    auto* block = reinterpret_cast<ComponentBlock*>(component);
    // Creating does not clear, so this is what makes a reused component start zeroed, as after the
    // init.
    memset(&block->component, 0, sizeof(block->component));
    block->next = s_componentFree;
    s_componentFree = block;
}

// ---- [subjects] ----------------------------------------------------------------
size_t npParticleSubjectBlockSize() { return sizeof(SubjectBlock) + sizeof(npPARTICLEFRAMEEMIT); }

npU32 npParticleInitSubjectFactory(void* buf, unsigned len)
{
    if (s_subjectBuf) return NP_ERR_ALREADY;
    // Each subject is paid for together with one frame emitter. With blocks of 300 bytes and
    // emitters of 100, a buffer of 1000 gives 2 of each: 600 bytes of blocks, then 200 of
    // emitters, and 200 left over.
    const npU32 count = len / npParticleSubjectBlockSize();
    if (!buf || count == 0) return NP_ERR_BUFFER;
    memset(buf, 0, size_t(count) * sizeof(SubjectBlock));
    s_subjectBuf = static_cast<SubjectBlock*>(buf);
    s_subjectCount = count;
    for (npU32 i = 0; i < count; ++i) s_subjectBuf[i].next = i + 1 < count ? &s_subjectBuf[i + 1] : nullptr;
    s_subjectFree = s_subjectBuf;
    // The emitters start right behind the last subject block, and their list clears its own part
    // of the buffer.
    return npParticleInitFrameEmitList(s_subjectBuf + count, count * sizeof(npPARTICLEFRAMEEMIT));
}

void npParticleExitSubjectFactory()
{
    s_subjectBuf = s_subjectFree = nullptr;
    s_subjectCount = 0;
    // The emitters lie in the same buffer, so their list has to go with the subjects.
    npParticleExitFrameEmitList();
}

npU32 npParticleCreateSubject(npPARTICLESUBJECT** out)
{
    SubjectBlock* block = s_subjectFree;
    if (!block) return NP_ERR_EMPTY;
    s_subjectFree = block->next;
    block->next = nullptr;
    *out = &block->subject;
    return NP_OK;
}

void npParticleReleaseSubject(npPARTICLESUBJECT* subject)
{
    if (!subject) return;
    if (subject->Object.Node.m_pParent) npParticlePopNode(&subject->Object.Node);
    auto* block = reinterpret_cast<SubjectBlock*>(subject);
    block->next = s_subjectFree;
    s_subjectFree = block;
}

// ---- [frame emitters] --------------------------------------------------------------
npU32 npParticleInitFrameEmitList(void* buf, unsigned len)
{
    if (s_emitBuf) return NP_ERR_ALREADY;
    const npU32 count = len / sizeof(npPARTICLEFRAMEEMIT);
    if (!buf || count == 0) return NP_ERR_BUFFER;
    memset(buf, 0, size_t(count) * sizeof(npPARTICLEFRAMEEMIT));
    s_emitBuf = static_cast<npPARTICLEFRAMEEMIT*>(buf);
    s_emitCount = count;
    for (npU32 i = 0; i < count; ++i) s_emitBuf[i].m_pNext = i + 1 < count ? &s_emitBuf[i + 1] : nullptr;
    s_emitFree = s_emitBuf;
    return NP_OK;
}

void npParticleExitFrameEmitList()
{
    s_emitBuf = s_emitFree = nullptr;
    s_emitCount = 0;
}

npU32 npParticleCreateFrameEmit(const npPARTICLEATTRIBUTE* attr, npPARTICLEFRAMEEMIT** out)
{
    npPARTICLEFRAMEEMIT* fe = s_emitFree;
    if (!fe) return NP_ERR_EMPTY;
    // The next link has to be read before the memset, which clears it along with the rest of the
    // record.
    s_emitFree = fe->m_pNext;
    memset(fe, 0, sizeof(*fe));
    // Only the pointer is kept, so the attribute must outlive the emitter.
    fe->m_pAttr = attr;
    fe->Style.Object.m_nType = attr->Cycle.Object.m_nType;
    if (fe->Style.Object.m_nType == NP_CYCLE_SEQUENCE) npParticleSetupSequenceEmit(fe);
    else npParticleSetupConstantEmit(fe);
    *out = fe;
    return NP_OK;
}

void npParticleReleaseFrameEmit(npPARTICLEFRAMEEMIT* fe)
{
    if (!fe) return;
    // The link that chains free records is the emitter's own m_pNext, so a caller walking a chain
    // of emitters must read it before releasing one.
    fe->m_pNext = s_emitFree;
    s_emitFree = fe;
}

// ---- [keys] ------------------------------------------------------------------------------
npU32 npParticleInitFKeyFactory(void* buf, unsigned len)
{
    if (s_keyBuf) return NP_ERR_ALREADY;
    const npU32 count = len / sizeof(npPARTICLEFKEY);
    if (!buf || count == 0) return NP_ERR_BUFFER;
    memset(buf, 0, size_t(count) * sizeof(npPARTICLEFKEY));
    s_keyBuf = static_cast<npPARTICLEFKEY*>(buf);
    s_keyCount = count;
    for (npU32 i = 0; i < count; ++i) s_keyBuf[i].m_pNext = i + 1 < count ? &s_keyBuf[i + 1] : nullptr;
    s_keyFree = s_keyBuf;
    s_keysInUse = 0;
    return NP_OK;
}

void npParticleExitFKeyFactory()
{
    s_keyBuf = s_keyFree = nullptr;
    s_keyCount = s_keysInUse = 0;
}

// A curve indexes its keys as an array: take the first run of count free
// keys that lie next to each other in memory.
npU32 npParticleAllocFKeys(npPARTICLEFKEY** out, unsigned count)
{
    if (count == 0) return NP_ERR_ALREADY;
    npPARTICLEFKEY* beforeRun = nullptr;
    npPARTICLEFKEY* runStart = nullptr;
    npPARTICLEFKEY* prev = nullptr;
    unsigned run = 0;
    // With keys 0, 1, 3, 4 and 5 free and a count of 3, the run 0, 1 breaks at 3, which restarts
    // it with key 1 as beforeRun. At key 5 the run is full: key 1 is linked to whatever followed
    // 5, and key 3 is returned.
    for (npPARTICLEFKEY* k = s_keyFree; k; prev = k, k = k->m_pNext) {
        if (run > 0 && k == prev + 1) {
            ++run;
        } else {
            runStart = k;
            beforeRun = prev;
            run = 1;
        }
        // Tested after a restart too, so a count of 1 is met by the first free key.
        if (run == count) {
            npPARTICLEFKEY* after = k->m_pNext;
            if (beforeRun) beforeRun->m_pNext = after;
            else s_keyFree = after;
            // Ends the run's own list. The loop below and npParticleFreeFKeys both walk a run up
            // to this null.
            k->m_pNext = nullptr;
            for (npPARTICLEFKEY* c = runStart; c; c = c->m_pNext) {
                c->Style.m_vecFValue = {0, 0, 0, 0};
                c->Unit.m_nFrame = 0;
            }
            s_keysInUse += count;
            *out = runStart;
            return NP_OK;
        }
    }
    return NP_ERR_ALREADY;
}

// Splices the run back where its address belongs, so runs can be found again.
void npParticleFreeFKeys(npPARTICLEFKEY* first)
{
    if (!first) return;
    // The length is counted from the links, so the caller must pass the run's first key and leave
    // m_pNext untouched while using the keys.
    npU32 n = 1;
    npPARTICLEFKEY* last = first;
    while (last->m_pNext) {
        last = last->m_pNext;
        ++n;
    }
    npPARTICLEFKEY* prev = nullptr;
    npPARTICLEFKEY* cur = s_keyFree;
    // Freeing keys 2 to 4 into a free list of 0, 1, 5 stops with prev at 1 and cur at 5. The list
    // becomes 0 to 5, and a run of six can be found again without any merging step.
    while (cur && cur < first) {
        prev = cur;
        cur = cur->m_pNext;
    }
    last->m_pNext = cur;
    if (prev) prev->m_pNext = first;
    else s_keyFree = first;
    s_keysInUse = s_keysInUse >= n ? s_keysInUse - n : 0;
}

npU32 npParticleCreateFCurveFkey(npPARTICLEFCURVE* curve, unsigned count)
{
    // Emptied first, so a failed allocation leaves a curve without keys. Keys the curve already
    // holds must be released beforehand, since their pointer is lost here.
    curve->m_pKeyFrames = nullptr;
    curve->m_nKeys = 0;
    if (count == 0) return NP_OK;
    npPARTICLEFKEY* keys = nullptr;
    if (npParticleAllocFKeys(&keys, count) != NP_OK) return NP_ERR_ALREADY;
    curve->m_pKeyFrames = keys;
    curve->m_nKeys = count;
    return NP_OK;
}

void npParticleReleaseFCurveFkey(npPARTICLEFCURVE* curve)
{
    if (curve->m_nKeys != 0) npParticleFreeFKeys(curve->m_pKeyFrames);
    curve->m_pKeyFrames = nullptr;
    curve->m_nKeys = 0;
}

// ---- [tree links] ----------------------------------------------------------------------------
void npParticlePushNode(npPARTICLENODE* parent, npPARTICLENODE* child)
{
    // The new child goes to the front, so children are listed newest first. It must not be linked
    // elsewhere, because its old sibling link is overwritten.
    child->m_pParent = parent;
    child->m_pSibling = parent->m_pChild;
    parent->m_pChild = child;
}

void npParticlePopNode(npPARTICLENODE* node)
{
    npPARTICLENODE* parent = node->m_pParent;
    if (!parent) return;
    // Walking the links rather than the nodes lets the first child be removed like the others.
    npPARTICLENODE** link = &parent->m_pChild;
    while (*link && *link != node) link = &(*link)->m_pSibling;
    if (!*link) return;
    *link = node->m_pSibling;
    // The node's own children stay attached to it. With the parent cleared, a second pop returns
    // early.
    node->m_pParent = nullptr;
    node->m_pSibling = nullptr;
}

// ---- [stats] -------------------------------------------------------------------------------------
void npParticleGetPoolStats(npPOOLSTATS* stats)
{
    stats->components = s_componentCount;
    stats->componentsFree = CountFree(s_componentFree);
    stats->subjects = s_subjectCount;
    stats->subjectsFree = CountFree(s_subjectFree);
    stats->frameEmits = s_emitCount;
    npU32 n = 0;
    for (const npPARTICLEFRAMEEMIT* fe = s_emitFree; fe; fe = fe->m_pNext) ++n;
    stats->frameEmitsFree = n;
    stats->keys = s_keyCount;
    stats->keysInUse = s_keysInUse;
}
