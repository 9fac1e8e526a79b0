// Essence and spangle registries, their process defaults and the sort
// manager's maker.
#include "QmkServer.h"
#include "QmkSortManager.h"

namespace {

// ---- module state: the process defaults and the sort manager's maker ----
QmkEssenceServer*          _gpDefEssenceServer;
// The default servers are borrowed pointers: setting and erasing them neither creates nor deletes
// a server.
QmkSpangleServer*          _gpDefSpangleServer;
// Read when a spangle server is constructed, so the maker has to be registered before that.
QmkSpangleSortManagerMaker s_sortManagerMaker;

// Both registries: {setup, key, next} nodes in chains of key mod 5, appended
// at the tail unless a node of the chain has the key.
template <class Node> Node** FindLink(Node** chains, QmUint32 key, auto keyOf)
{
    // Walks the links rather than the nodes, so the caller can store through the result whether
    // the chain is empty or not. Keys 7 and 12 both land in chain 2; null means the key is already
    // there.
    Node** link = &chains[key % QMK_SERVER_CHAIN_NUM];
    for (; *link; link = &(*link)->pNext) {
        if (keyOf(*link) == key) return nullptr;
    }
    return link;
}

template <class Node> void FreeChains(Node** chains, void (*free)(void*))
{
    for (QmUint32 i = 0; i < QMK_SERVER_CHAIN_NUM; ++i) {
        while (chains[i]) {
            // The successor must be read before the node holding it is freed.
            Node* next = chains[i]->pNext;
            free(chains[i]);
            chains[i] = next;
        }
    }
}

}  // namespace

// ---- essences ------------------------------------------------------------------------
QmkEssenceBase::QmkEssenceBase()
{
    SetTag(QMK_TAG('Q', 'P', 'E', 'B'));
    ClearStatus();
}

QmkEssenceBase::~QmkEssenceBase() = default;

QmkEssenceServer::QmkEssenceServer() : _pEssenceList{}
{
    SetTag(QMK_TAG('Q', 'S', 'E', 'S'));
    ResetError();
    ResetBusy();
}

QmkEssenceServer::~QmkEssenceServer() { FreeChains(_pEssenceList, &QmkBase::HeapFree); }

QmUint32 QmkEssenceServer::AttachEssence(QmkEssenceSetup setup, QmkEssenceId id)
{
    if (!setup || !id) return 0;
    // id() is called here to find the chain and again to fill the node, so it must return the same
    // key each time; otherwise the node would sit in a chain where lookups miss it.
    _qmkEssenceMaker** link = FindLink(_pEssenceList, id(), [](const _qmkEssenceMaker* n) { return n->EssenceId; });
    if (!link) return 0;
    auto* node = static_cast<_qmkEssenceMaker*>(HeapAlloc(sizeof(_qmkEssenceMaker)));
    // Nothing has been linked yet, so a failed allocation leaves the registry as it was.
    if (!node) return 0;
    *node = _qmkEssenceMaker{setup, id(), nullptr};
    *link = node;
    return 1;
}

QmkEssenceSetup QmkEssenceServer::_GetEssenceSetup(QmUint32 key)
{
    // Must pick the chain with the same modulus as FindLink.
    for (_qmkEssenceMaker* n = _pEssenceList[key % QMK_SERVER_CHAIN_NUM]; n; n = n->pNext) {
        if (n->EssenceId == key) return n->fEssenceSetup;
    }
    return nullptr;
}

// ---- spangles ------------------------------------------------------------------------
QmkSpangleServer::QmkSpangleServer(QmUint32 capacity) : _pSortManager(nullptr), _pSpangleList{}
{
    SetTag(QMK_TAG('Q', 'S', 'G', 'S'));
    // The upper limit keeps the capacity representable as QmSint32. Without a usable capacity or a
    // maker the server still works as a registry, and GetSortManager() returns null.
    if (capacity != 0 && capacity <= 0x7FFFFFFFu && s_sortManagerMaker) {
        _pSortManager = s_sortManagerMaker(QmSint32(capacity));
    }
    ResetError();
    ResetBusy();
}

QmkSpangleServer::~QmkSpangleServer()
{
    FreeChains(_pSpangleList, &QmkBase::HeapFree);
    // Needs the full type from QmkSortManager.h, as QmkServer.h only declares it; the virtual
    // destructor then reaches the maker's class. Null is fine here.
    delete _pSortManager;
}

QmUint32 QmkSpangleServer::AttachSpangle(QmkSpangleSetup setup, QmkSpangleId id)
{
    // Both pointers are tested before id is called. The rest follows AttachEssence, with the same
    // demand for a stable id().
    if (!setup || !id) return 0;
    _qmkSpangleMaker** link = FindLink(_pSpangleList, id(), [](const _qmkSpangleMaker* n) { return n->SpangleId; });
    if (!link) return 0;
    auto* node = static_cast<_qmkSpangleMaker*>(HeapAlloc(sizeof(_qmkSpangleMaker)));
    if (!node) return 0;
    *node = _qmkSpangleMaker{setup, id(), nullptr};
    *link = node;
    return 1;
}

QmkSpangleSetup QmkSpangleServer::_GetSpangleSetup(QmUint32 id)
{
    for (_qmkSpangleMaker* n = _pSpangleList[id % QMK_SERVER_CHAIN_NUM]; n; n = n->pNext) {
        if (n->SpangleId == id) return n->fSpangleSetup;
    }
    return nullptr;
}

// ---- defaults and the sort manager's maker --------------------------------------------
QmUint32 QmkSetDefaultEssenceServer(QmkEssenceServer* server)
{
    // A second server is refused until the first is erased. Passing null while none is set returns
    // 1 and changes nothing.
    if (_gpDefEssenceServer) return 0;
    _gpDefEssenceServer = server;
    return 1;
}

// Only forgets the pointer; whoever made the server still has to delete it, and should erase it
// here first so that no dangling default remains.
void QmkEraseDefaultEssenceServer() { _gpDefEssenceServer = nullptr; }
QmkEssenceServer* _qmkGetDefaultEssenceServer() { return _gpDefEssenceServer; }

QmUint32 QmkSetDefaultSpangleServer(QmkSpangleServer* server)
{
    if (_gpDefSpangleServer) return 0;
    _gpDefSpangleServer = server;
    return 1;
}

void QmkEraseDefaultSpangleServer() { _gpDefSpangleServer = nullptr; }
QmkSpangleServer* _qmkGetDefaultSpangleServer() { return _gpDefSpangleServer; }

QmUint32 QmkSetSpangleSortManagerMaker(QmkSpangleSortManagerMaker maker)
{
    // Unlike the default servers, a null maker is refused.
    if (!maker || s_sortManagerMaker) return 0;
    s_sortManagerMaker = maker;
    return 1;
}

// Sort managers already made stay with their servers; only servers constructed afterwards go
// without.
void QmkEraseSpangleSortManagerMaker() { s_sortManagerMaker = nullptr; }
QmkSpangleSortManagerMaker _qmkGetSpangleSortManagerMaker() { return s_sortManagerMaker; }
