// POSIX threads behind PxThread, and the thread service.
// Sections: [thread] [service]
#include "harw/PxThread.h"
#include "PxHeap.h"

#include <algorithm>

std::atomic<bool> PxThread::_px_call_core_service{false};

namespace {

// ---- module state: the one service; set by Initialize, cleared by Close and Reset ----
PxThreadService* g_service;

// Waits on a semaphore, again when a signal interrupts the wait.
void WaitGate(PxSynchSemaphore& gate)
{
    while (!gate.Lock()) {
    }
}

}  // namespace

// ---- [thread] ----------------------------------------------------------------------
PxThread::PxThread(unsigned stack_size)
    : _px_pthread_id(), _px_pthread_attr(), _px_pthread_lock(0, 0), _px_stack_size(stack_size),
      _px_return_code(0), _px_thread_flg(0), _px_lock(0, 0), _px_id(0), _px_next(nullptr)
{
    pthread_attr_init(&_px_pthread_attr);
    if (stack_size != 0) pthread_attr_setstacksize(&_px_pthread_attr, stack_size);
    if (_px_pthread_lock.CheckError() || _px_lock.CheckError() ||
        pthread_create(&_px_pthread_id, &_px_pthread_attr, &ThreadProc, this) != 0) {
        SetError();
        return;
    }
    _px_thread_flg |= PX_THREAD_FLAG_CREATED;
    if (g_service) _px_id = _px_call_core_service ? g_service->GetNextIDCore() : g_service->GetNextID();
    _px_thread_flg |= PX_THREAD_FLAG_JOIN_HELD;
    InsertThreadList(this);
}

PxThread::~PxThread()
{
    if (_px_thread_flg & PX_THREAD_FLAG_CREATED) {
        SetTerminate();
        Start();
        while (!CheckKill()) sched_yield();
        SetKill();
        ReleaseJoinLock();
        // Reap the thread (a cancelled one too) so that neither its last steps
        // nor a cancelled body still running touch a destroyed object.
        if (pthread_equal(pthread_self(), _px_pthread_id)) pthread_detach(_px_pthread_id);
        else pthread_join(_px_pthread_id, nullptr);
    }
    RemoveThreadList(this);
    pthread_attr_destroy(&_px_pthread_attr);
}

void* PxThread::ThreadProc(void* arg)
{
    auto* self = static_cast<PxThread*>(arg);
    WaitGate(self->_px_pthread_lock);
    self->_px_pthread_lock.Unlock();  // leave the gate open
    self->Run();
    self->Cleanup();
    self->_px_thread_flg |= PX_THREAD_FLAG_KILL;
    self->ReleaseJoinLock();
    return nullptr;
}

// Opens the join gate once, whoever gets here first (the body's end, Exit or
// the destructor). The gate is posted after the service's global lock is
// given back, so a joiner that goes on to delete the service finds it free.
void PxThread::ReleaseJoinLock()
{
    PxThreadService* service = g_service;
    if (service) service->GlobalLock();
    const bool held = _px_thread_flg.fetch_and(~PX_THREAD_FLAG_JOIN_HELD) & PX_THREAD_FLAG_JOIN_HELD;
    if (service) service->GlobalUnlock();
    if (held) _px_lock.Unlock();
}

void PxThread::Start()
{
    if (!(_px_thread_flg & PX_THREAD_FLAG_CREATED)) return;
    if (_px_thread_flg.fetch_or(PX_THREAD_FLAG_STARTED) & PX_THREAD_FLAG_STARTED) return;
    _px_pthread_lock.Unlock();
}

void PxThread::Join(unsigned)
{
    if (!(_px_thread_flg & PX_THREAD_FLAG_CREATED)) return;  // nothing will ever end
    WaitGate(_px_lock);
    _px_lock.Unlock();  // open again for the next joiner
}

void PxThread::Exit()
{
    pthread_cancel(_px_pthread_id);
    _px_thread_flg |= PX_THREAD_FLAG_TERMINATE | PX_THREAD_FLAG_KILL;
    ReleaseJoinLock();
}

int PxThread::SetPthreadSchedParam(int policy, const sched_param* param)
{
    return pthread_setschedparam(_px_pthread_id, policy, param);
}

int PxThread::GetPthreadSchedParam(int* policy, sched_param* param)
{
    return pthread_getschedparam(_px_pthread_id, policy, param);
}

void PxThread::InsertThreadList(PxThread* thread)
{
    if (!g_service) return;
    if (_px_call_core_service) g_service->InsertThreadListCore(thread);
    else g_service->InsertThreadList(thread);
}

void PxThread::RemoveThreadList(PxThread* thread)
{
    if (!g_service) return;
    if (_px_call_core_service) g_service->RemoveThreadListCore(thread);
    else g_service->RemoveThreadList(thread);
}

pthread_t PxThreadGetCurrentID() { return pthread_self(); }

// ---- [service] ---------------------------------------------------------------------
PxThreadService::PxThreadService(const PxThreadInitParam* param)
    : m_base_id(0), m_heap(nullptr), m_thread_root(nullptr), m_heap_top(nullptr)
{
    if (!param || !param->heap_top) {
        SetError();
        return;
    }
    m_heap_top = param->heap_top;
    const size_t size = std::min<size_t>(param->heap_size, 0xFFFFFFFFu);
    m_heap = new PxHeap(m_heap_top, PxUint32(size), 16);
    if (m_heap->CheckError()) {
        SetError();
        return;
    }
    m_base_id = 16;
}

PxThreadService::~PxThreadService() { delete m_heap; }

PxUint64 PxThreadService::GetNextID()
{
    PxSynchMonitor lock(this);
    return GetNextIDCore();
}

PxUint64 PxThreadService::GetNextIDCore()
{
    const PxUint64 id = m_base_id++;
    if (m_base_id == 0) m_base_id = 16;
    return id;
}

void PxThreadService::InsertThreadList(PxThread* thread)
{
    PxSynchMonitor lock(this);
    InsertThreadListCore(thread);
}

void PxThreadService::InsertThreadListCore(PxThread* thread)
{
    thread->_px_next = m_thread_root;
    m_thread_root = thread;
}

void PxThreadService::RemoveThreadList(PxThread* thread)
{
    PxSynchMonitor lock(this);
    RemoveThreadListCore(thread);
}

void PxThreadService::RemoveThreadListCore(PxThread* thread)
{
    for (PxThread** link = &m_thread_root; *link; link = &(*link)->_px_next) {
        if (*link == thread) {
            *link = thread->_px_next;
            thread->_px_next = nullptr;
            return;
        }
    }
}

PxBool PxThreadServerInitialize(const PxThreadInitParam* param)
{
    if (!g_service) {
        auto* service = new PxThreadService(param);
        if (service->CheckError()) {
            delete service;
            return PX_FALSE;
        }
        g_service = service;
    }
    PxThread::EnableCoreService(PX_FALSE);
    return PX_TRUE;
}

PxBool PxThreadServerClose()
{
    PxThreadService* service = g_service;
    if (!service) return PX_FALSE;
    service->Lock();
    // The service's lock is held while waiting, so the threads must not take it.
    PxThread::EnableCoreService(PX_TRUE);
    for (PxThread* t = service->GetThreadListRootCore(); t; t = t->GetNext()) t->SetTerminate();
    for (PxThread* t = service->GetThreadListRootCore(); t; t = t->GetNext()) {
        if (!t->CheckStart()) t->Start();
    }
    // A joined thread leaves the list here; its object stays its owner's.
    while (PxThread* t = service->GetThreadListRootCore()) {
        t->Join();
        service->RemoveThreadListCore(t);
    }
    service->Unlock();
    g_service = nullptr;
    delete service;
    return PX_TRUE;
}

void PxThreadServerReset()
{
    g_service = nullptr;
    PxThread::EnableCoreService(PX_FALSE);
}

PxThreadService* PxThreadServerGet() { return g_service; }
