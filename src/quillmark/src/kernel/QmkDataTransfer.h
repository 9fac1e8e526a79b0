// Two process-wide registries through which parts of the system that do not
// know each other hand data over by an agreed key: the shared buffer manager
// (pointer and size under an integer id) and the data-transfer registry
// (pointer and two parameter words under an integer or a string id). Both keep
// pointers only; the data and the id strings stay their registrant's. The
// runtime creates both at start-up; before that every call does nothing and
// a get answers null. Attach and detach answer 0 in every case; the first
// registration of an id wins.
#pragma once
#include "QmkBase.h"

struct _t_qmkBufferManagerList {
    _t_qmkBufferManagerList* pPrev;
    _t_qmkBufferManagerList* pNext;
    const void*              pData;
    QmSint32                 Id;
    QmUint32                 Size;
};

class _qmkBufferManager : public QmkBase {
public:
    _qmkBufferManager();            // tag "QBMB"
    ~_qmkBufferManager() override;  // frees every node
    QmUint32    _attachData(const void* data, QmSint32 id, QmUint32 size);  // 1 registered
    QmUint32    _detachData(QmSint32 id);                                  // 1 removed
    const void* _getData(QmSint32 id, QmUint32* size);
    QmSint32    GetNumRegisted() const { return _NumRegisted; }

private:
    _t_qmkBufferManagerList* _pDataList;
    QmSint32                 _NumRegisted;
};

struct _t_qmkDataTransferList {
    _t_qmkDataTransferList* pPrev;
    _t_qmkDataTransferList* pNext;
    const void*             pData;
    QmSint32                Id;         // 0 for string entries
    const char*             pIdString;  // the registrant's string; null for integer entries
    QmSint32                NumReference;
    QmUint32                Param0;
    QmUint32                Param1;
};

constexpr QmUint32 QMK_TRANSFER_CHAIN_NUM = 20;

class _qmkDataTransfer : public QmkBase {
public:
    _qmkDataTransfer();            // tag "QDTB"
    ~_qmkDataTransfer() override;  // frees every node
    // Integer ids go to chain id mod 20 (the id taken as unsigned, so negative
    // ids stay in range); string ids to chain (first byte) mod 20.
    QmUint32    _attachData(const void* data, QmSint32 id, QmUint32 p0, QmUint32 p1);
    QmUint32    _attachData(const void* data, const char* id, QmUint32 p0, QmUint32 p1);
    QmUint32    _detachData(QmSint32 id);
    QmUint32    _detachData(const char* id);
    const void* _getData(QmSint32 id, QmUint32* p0, QmUint32* p1);
    const void* _getData(const char* id, QmUint32* p0, QmUint32* p1);
    QmSint32    GetNumRegisted() const { return _NumRegisted; }

private:
    _t_qmkDataTransferList* _pDataListN[QMK_TRANSFER_CHAIN_NUM];
    _t_qmkDataTransferList* _pDataListS[QMK_TRANSFER_CHAIN_NUM];
    QmSint32                _NumRegisted;
};

void _qmkBufferManagerInit();  // unless it exists
void _qmkBufferManagerExit();
void _qmkTransferInit();
void _qmkTransferExit();
_qmkBufferManager* _qmkGetBufferManager();
_qmkDataTransfer*  _qmkGetDataTransfer();

QmUint32    QmkBufferManagerAttach(const void* data, QmSint32 id, QmUint32 size);
QmUint32    QmkBufferManagerDetach(QmSint32 id);
const void* QmkBufferManagerGetData(QmSint32 id, QmUint32* size);  // size written when not null

QmUint32    QmkTransferAttachData(const void* data, QmSint32 id, QmUint32 param0, QmUint32 param1);
QmUint32    QmkTransferAttachData(const void* data, const char* id, QmUint32 param0, QmUint32 param1);
QmUint32    QmkTransferDetachData(QmSint32 id);
QmUint32    QmkTransferDetachData(const char* id);
const void* QmkTransferGetData(QmSint32 id, QmUint32* param0, QmUint32* param1);
const void* QmkTransferGetData(const char* id, QmUint32* param0, QmUint32* param1);
