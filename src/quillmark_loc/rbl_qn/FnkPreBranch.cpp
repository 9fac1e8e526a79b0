// The pre-branch callback chain.
#include "FnkPreBranch.h"
#include "QmkHeap.h"

namespace {

// ---- module state: the chain, emptied by a release of null ----
_t_fnkPreBranchChainInfo* s_head = nullptr;
// Head and tail are both null or both set; the head's _pPrev and the tail's _pNext are null.
_t_fnkPreBranchChainInfo* s_tail = nullptr;

// Makes no check for duplicates: a function appended twice runs twice and needs two releases.
void Append(FnkPreBranchCallback fn)
{
    if (!fn) return;
    auto* node = static_cast<_t_fnkPreBranchChainInfo*>(QmkHeapAlloc(sizeof(_t_fnkPreBranchChainInfo)));
    if (!node) return;
    node->fn = fn;
    node->_pPrev = s_tail;
    node->_pNext = nullptr;
    if (s_tail) s_tail->_pNext = node;
    else s_head = node;
    s_tail = node;
}

void Release(FnkPreBranchCallback fn)
{
    for (_t_fnkPreBranchChainInfo* n = s_head; n;) {
        // Read before the node is freed, since n cannot be used afterwards.
        _t_fnkPreBranchChainInfo* next = n->_pNext;
        if (!fn || n->fn == fn) {
            if (n->_pPrev) n->_pPrev->_pNext = n->_pNext;
            else s_head = n->_pNext;
            // For a lone node both else branches run, leaving head and tail null.
            if (n->_pNext) n->_pNext->_pPrev = n->_pPrev;
            else s_tail = n->_pPrev;
            QmkHeapFree(n);
            if (fn) return;
        }
        n = next;
    }
}

}  // namespace

// Both pairs work on one chain, so a function set through both is held twice.
void FnkSetPreBranchExecCallback(FnkPreBranchCallback fn) { Append(fn); }
void FnkSetPreBranchDrawCallback(FnkPreBranchCallback fn) { Append(fn); }
void FnkReleasePreBranchExecCallback(FnkPreBranchCallback fn) { Release(fn); }
void FnkReleasePreBranchDrawCallback(FnkPreBranchCallback fn) { Release(fn); }

void FnkCallPreBranchCallbacks(QmUint32 branch)
{
    // _pNext is read after the callback returns, so a callback must not release its own node.
    for (_t_fnkPreBranchChainInfo* n = s_head; n; n = n->_pNext) n->fn(branch);
}

QmSint32 FnkGetPreBranchCallbackCount()
{
    QmSint32 count = 0;
    for (const _t_fnkPreBranchChainInfo* n = s_head; n; n = n->_pNext) ++count;
    return count;
}
