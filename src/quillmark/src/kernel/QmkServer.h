// Factory registries: resources ("essences", made from a data chunk and keyed
// by its four-character tag) and renderables ("spangles", keyed by a small
// id). Each registry hashes its key into five chains (key mod 5) kept in
// registration order; one registry of each kind can be the process default.
// The spangle server also owns the frame's sort manager.
#pragma once
#include "QmChunk.h"
#include "QmkBase.h"

class QmkSpangleBase;
class QmkSpangleSortManager;

// Base of every resource.
class QmkEssenceBase : public QmkBase {
public:
    QmkEssenceBase();  // tag "QPEB", status clear
    ~QmkEssenceBase() override;
    virtual QmUint32 GetMatchingId() = 0;               // tag naming the resource kind
    virtual QmUint32 AttachChunkData(QmChunk* chunk) = 0;  // builds it; non-zero on success
};

typedef QmkEssenceBase* (*QmkEssenceSetup)(QmChunk* chunk);
typedef QmUint32 (*QmkEssenceId)();
typedef QmkSpangleBase* (*QmkSpangleSetup)();
typedef QmUint32 (*QmkSpangleId)();

// Registry nodes, on the runtime heap.
struct _qmkEssenceMaker {
    QmkEssenceSetup   fEssenceSetup;
    QmUint32          EssenceId;
    _qmkEssenceMaker* pNext;
};
struct _qmkSpangleMaker {
    QmkSpangleSetup   fSpangleSetup;
    QmUint32          SpangleId;
    _qmkSpangleMaker* pNext;
};

constexpr QmUint32 QMK_SERVER_CHAIN_NUM = 5;

class QmkEssenceServer : public QmkBase {
public:
    QmkEssenceServer();            // tag "QSES", empty chains
    ~QmkEssenceServer() override;  // frees the nodes
    // 1 registered under id(); 0 for a null factory or id function, a key
    // already present, or no node storage.
    QmUint32 AttachEssence(QmkEssenceSetup setup, QmkEssenceId id);
    QmkEssenceSetup _GetEssenceSetup(QmUint32 key);  // null for an unknown key

private:
    _qmkEssenceMaker* _pEssenceList[QMK_SERVER_CHAIN_NUM];
};

class QmkSpangleServer : public QmkBase {
public:
    // Tag "QSGS", empty chains; with a capacity and a registered maker, a sort
    // manager of that many entries.
    explicit QmkSpangleServer(QmUint32 capacity);
    ~QmkSpangleServer() override;  // frees the nodes, then deletes the sort manager
    QmUint32 AttachSpangle(QmkSpangleSetup setup, QmkSpangleId id);  // as AttachEssence
    QmkSpangleSetup _GetSpangleSetup(QmUint32 id);
    QmkSpangleSortManager* GetSortManager() { return _pSortManager; }  // null when none

private:
    QmkSpangleSortManager* _pSortManager;
    _qmkSpangleMaker*      _pSpangleList[QMK_SERVER_CHAIN_NUM];
};

// Process defaults: setting succeeds (1) only while none is set.
QmUint32          QmkSetDefaultEssenceServer(QmkEssenceServer* server);
void              QmkEraseDefaultEssenceServer();
QmkEssenceServer* _qmkGetDefaultEssenceServer();
QmUint32          QmkSetDefaultSpangleServer(QmkSpangleServer* server);
void              QmkEraseDefaultSpangleServer();
QmkSpangleServer* _qmkGetDefaultSpangleServer();
