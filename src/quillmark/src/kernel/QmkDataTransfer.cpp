// Shared buffer manager and data-transfer registry: doubly linked lists in
// registration order, one for the buffers, twenty chains of each id kind for
// the transfers.
#include "QmkDataTransfer.h"

#include <cstring>
#include <initializer_list>

namespace {

// ---- module state: created by the runtime's start-up, deleted at shut-down ----
_qmkBufferManager* _gpBufferManager;
_qmkDataTransfer*  _gpDataTransfer;

// Walks from the head and answers the first node the predicate accepts, or null for an empty list
// or no match. The node type is a parameter, so both registries share the search.
template <class Node, class Match> Node* Find(Node* head, Match match)
{
    for (Node* n = head; n; n = n->pNext) {
        if (match(n)) return n;
    }
    return nullptr;
}

// Takes the head by reference so that the first node can become the list itself. The walk to the
// tail keeps registration order and makes the cost grow with the list's length. The node must not
// be in a list already, as both its links are overwritten.
template <class Node> void Append(Node*& head, Node* node)
{
    node->pNext = nullptr;
    node->pPrev = nullptr;
    if (!head) {
        head = node;
        return;
    }
    Node* tail = head;
    while (tail->pNext) tail = tail->pNext;
    tail->pNext = node;
    node->pPrev = tail;
}

// The node must belong to the list that head names: one without pPrev is taken for the first, and
// head moves on to its successor, which is null if it was alone. The node's own links stay as they
// were; the callers free it right after.
template <class Node> void Unlink(Node*& head, Node* node)
{
    if (node->pPrev) node->pPrev->pNext = node->pNext;
    else head = node->pNext;
    if (node->pNext) node->pNext->pPrev = node->pPrev;
}

// The cast comes before the modulo, so negative ids also give an index from 0 to 19: -1 becomes
// 4294967295 and lands in chain 15, while 45 lands in chain 5.
inline QmUint32 ChainOf(QmSint32 id) { return QmUint32(id) % QMK_TRANSFER_CHAIN_NUM; }
// Reads id[0], so the callers rule out a null id first. Only the first byte counts: "Alpha" and
// "Axis" share chain 65 % 20 = 5 and are told apart by MatchString.
inline QmUint32 ChainOf(const char* id) { return QmUint32(uint8_t(id[0])) % QMK_TRANSFER_CHAIN_NUM; }

// The generic lambda lets one predicate serve both node types, since each has an Id.
auto MatchId(QmSint32 id)
{
    return [id](const auto* n) { return n->Id == id; };
}

// Compares characters, not pointers, so a lookup may use its own copy of the id. It reads the
// stored pIdString, so the registrant's string must stay alive and unchanged until the entry is
// detached.
auto MatchString(const char* id)
{
    return [id](const _t_qmkDataTransferList* n) { return std::strcmp(n->pIdString, id) == 0; };
}

void WriteParams(const _t_qmkDataTransferList* n, QmUint32* p0, QmUint32* p1)
{
    if (p0) *p0 = n->Param0;
    if (p1) *p1 = n->Param1;
}

}  // namespace

// ---- _qmkBufferManager -------------------------------------------------------------------
_qmkBufferManager::_qmkBufferManager() : _pDataList(nullptr), _NumRegisted(0)
{
    SetTag(QMK_TAG('Q', 'B', 'M', 'B'));
}

_qmkBufferManager::~_qmkBufferManager()
{
    while (_pDataList) {
        // The successor must be read before the node that holds it is freed.
        _t_qmkBufferManagerList* next = _pDataList->pNext;
        HeapFree(_pDataList);
        _pDataList = next;
    }
}

QmUint32 _qmkBufferManager::_attachData(const void* data, QmSint32 id, QmUint32 size)
{
    // A null data pointer is refused, so a null from _getData can only mean that the id is not
    // registered. A duplicate id leaves the earlier entry as it was; replacing one takes a detach
    // first.
    if (!data || Find(_pDataList, MatchId(id))) return 0;
    auto* node = static_cast<_t_qmkBufferManagerList*>(HeapAlloc(sizeof(_t_qmkBufferManagerList)));
    if (!node) return 0;
    *node = _t_qmkBufferManagerList{nullptr, nullptr, data, id, size};
    Append(_pDataList, node);
    _NumRegisted++;
    return 1;
}

QmUint32 _qmkBufferManager::_detachData(QmSint32 id)
{
    _t_qmkBufferManagerList* node = Find(_pDataList, MatchId(id));
    if (!node) return 0;
    // Unlinking reads the node's links, so it has to come before the free.
    Unlink(_pDataList, node);
    HeapFree(node);
    _NumRegisted--;
    return 1;
}

const void* _qmkBufferManager::_getData(QmSint32 id, QmUint32* size)
{
    // On a miss the caller's size is left untouched, so the returned pointer must be tested before
    // the size is used.
    const _t_qmkBufferManagerList* node = Find(_pDataList, MatchId(id));
    if (!node) return nullptr;
    if (size) *size = node->Size;
    return node->pData;
}

// ---- _qmkDataTransfer ---------------------------------------------------------------------
_qmkDataTransfer::_qmkDataTransfer() : _pDataListN{}, _pDataListS{}, _NumRegisted(0)
{
    SetTag(QMK_TAG('Q', 'D', 'T', 'B'));
}

_qmkDataTransfer::~_qmkDataTransfer()
{
    for (QmUint32 i = 0; i < QMK_TRANSFER_CHAIN_NUM; ++i) {
        // Goes through the addresses of both heads of chain i, so each write to *chain updates the
        // member itself and the inner loop ends with that chain empty.
        for (_t_qmkDataTransferList** chain : {&_pDataListN[i], &_pDataListS[i]}) {
            while (*chain) {
                _t_qmkDataTransferList* next = (*chain)->pNext;
                HeapFree(*chain);
                *chain = next;
            }
        }
    }
}

QmUint32 _qmkDataTransfer::_attachData(const void* data, QmSint32 id, QmUint32 p0, QmUint32 p1)
{
    // Bound as a reference: Append has to store into the array slot when the chain is still empty.
    _t_qmkDataTransferList*& chain = _pDataListN[ChainOf(id)];
    if (!data || Find(chain, MatchId(id))) return 0;
    auto* node = static_cast<_t_qmkDataTransferList*>(HeapAlloc(sizeof(_t_qmkDataTransferList)));
    if (!node) return 0;
    *node = _t_qmkDataTransferList{nullptr, nullptr, data, id, nullptr, 0, p0, p1};
    Append(chain, node);
    _NumRegisted++;
    return 1;
}

QmUint32 _qmkDataTransfer::_attachData(const void* data, const char* id, QmUint32 p0, QmUint32 p1)
{
    // Must come before ChainOf, which dereferences the id.
    if (!data || !id) return 0;
    _t_qmkDataTransferList*& chain = _pDataListS[ChainOf(id)];
    // String entries all carry Id 0, but they sit in their own set of chains, so a search for
    // integer id 0 does not meet them.
    if (Find(chain, MatchString(id))) return 0;
    auto* node = static_cast<_t_qmkDataTransferList*>(HeapAlloc(sizeof(_t_qmkDataTransferList)));
    if (!node) return 0;
    *node = _t_qmkDataTransferList{nullptr, nullptr, data, 0, id, 0, p0, p1};
    Append(chain, node);
    _NumRegisted++;
    return 1;
}

QmUint32 _qmkDataTransfer::_detachData(QmSint32 id)
{
    _t_qmkDataTransferList*& chain = _pDataListN[ChainOf(id)];
    _t_qmkDataTransferList* node = Find(chain, MatchId(id));
    if (!node) return 0;
    Unlink(chain, node);
    HeapFree(node);
    _NumRegisted--;
    return 1;
}

QmUint32 _qmkDataTransfer::_detachData(const char* id)
{
    if (!id) return 0;
    _t_qmkDataTransferList*& chain = _pDataListS[ChainOf(id)];
    _t_qmkDataTransferList* node = Find(chain, MatchString(id));
    if (!node) return 0;
    Unlink(chain, node);
    HeapFree(node);
    _NumRegisted--;
    return 1;
}

const void* _qmkDataTransfer::_getData(QmSint32 id, QmUint32* p0, QmUint32* p1)
{
    const _t_qmkDataTransferList* node = Find(_pDataListN[ChainOf(id)], MatchId(id));
    if (!node) return nullptr;
    // Reached only on a hit; after a miss both parameter words keep the caller's values.
    WriteParams(node, p0, p1);
    return node->pData;
}

const void* _qmkDataTransfer::_getData(const char* id, QmUint32* p0, QmUint32* p1)
{
    if (!id) return nullptr;
    const _t_qmkDataTransferList* node = Find(_pDataListS[ChainOf(id)], MatchString(id));
    if (!node) return nullptr;
    WriteParams(node, p0, p1);
    return node->pData;
}

// ---- process-wide registries --------------------------------------------------------------
void _qmkBufferManagerInit()
{
    // A repeated call keeps the existing manager and its registrations.
    if (!_gpBufferManager) _gpBufferManager = new _qmkBufferManager();
}

void _qmkBufferManagerExit()
{
    delete _gpBufferManager;
    // Cleared so that later calls through the wrappers do nothing instead of using a deleted
    // object, and so that a new init can create a fresh manager.
    _gpBufferManager = nullptr;
}

void _qmkTransferInit()
{
    if (!_gpDataTransfer) _gpDataTransfer = new _qmkDataTransfer();
}

void _qmkTransferExit()
{
    delete _gpDataTransfer;
    _gpDataTransfer = nullptr;
}

_qmkBufferManager* _qmkGetBufferManager() { return _gpBufferManager; }
_qmkDataTransfer* _qmkGetDataTransfer() { return _gpDataTransfer; }

QmUint32 QmkBufferManagerAttach(const void* data, QmSint32 id, QmUint32 size)
{
    // The manager's 1 or 0 is dropped here; a caller that needs to know whether the id was taken
    // has to look it up or call the manager itself.
    if (_gpBufferManager) _gpBufferManager->_attachData(data, id, size);
    return 0;
}

QmUint32 QmkBufferManagerDetach(QmSint32 id)
{
    if (_gpBufferManager) _gpBufferManager->_detachData(id);
    return 0;
}

const void* QmkBufferManagerGetData(QmSint32 id, QmUint32* size)
{
    return _gpBufferManager ? _gpBufferManager->_getData(id, size) : nullptr;
}

QmUint32 QmkTransferAttachData(const void* data, QmSint32 id, QmUint32 param0, QmUint32 param1)
{
    if (_gpDataTransfer) _gpDataTransfer->_attachData(data, id, param0, param1);
    return 0;
}

QmUint32 QmkTransferAttachData(const void* data, const char* id, QmUint32 param0, QmUint32 param1)
{
    if (_gpDataTransfer) _gpDataTransfer->_attachData(data, id, param0, param1);
    return 0;
}

QmUint32 QmkTransferDetachData(QmSint32 id)
{
    if (_gpDataTransfer) _gpDataTransfer->_detachData(id);
    return 0;
}

QmUint32 QmkTransferDetachData(const char* id)
{
    if (_gpDataTransfer) _gpDataTransfer->_detachData(id);
    return 0;
}

const void* QmkTransferGetData(QmSint32 id, QmUint32* param0, QmUint32* param1)
{
    return _gpDataTransfer ? _gpDataTransfer->_getData(id, param0, param1) : nullptr;
}

const void* QmkTransferGetData(const char* id, QmUint32* param0, QmUint32* param1)
{
    return _gpDataTransfer ? _gpDataTransfer->_getData(id, param0, param1) : nullptr;
}
