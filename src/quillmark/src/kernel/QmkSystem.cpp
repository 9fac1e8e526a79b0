// Runtime start-up and shut-down.
#include "QmkSystem.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkHeap.h"

#include <new>

QmUint32 _gpQmkInit;
QmkHeap* _gpQmkHeap;
QmkEnv*  _gpMyEnv;

void QmkInitQuillmarkSystem(void* work, QmUint32 size)
{
    if (_gpQmkInit) return;
    // The heap object itself lives in system memory. An area that cannot be
    // formatted is not refused here: every later allocation yields null.
    _gpQmkHeap = new (std::nothrow) QmkHeap(work, size, QMK_HEAP_ALIGN);
    _qmkHeapSystemInit();
    _qmkHeapSetGlobal(_gpQmkHeap);
    _qmkTransferInit();
    _qmkBufferManagerInit();
    if (!_gpMyEnv) {
        _gpMyEnv = new QmkEnv(-1, 3);
        QmkEnvSet(_gpMyEnv);
    }
    _gpQmkInit = 1;
}

void QmkExitQuillmarkSystem()
{
    if (!_gpQmkInit) return;
    // Deleting the default environment also stops it being current.
    delete _gpMyEnv;
    _gpMyEnv = nullptr;
    _qmkTransferExit();
    _qmkBufferManagerExit();
    _qmkHeapSystemFinish();
    delete _gpQmkHeap;
    _gpQmkHeap = nullptr;
    QmkBase::_pHeap = nullptr;
    _gpQmkInit = 0;
}
