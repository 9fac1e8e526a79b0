// Threads and the thread service. A PxThread's body (Run) starts on Start()
// and can be joined; the service hands out ids from 16 and keeps the live
// threads so that everything can be stopped at exit.
#pragma once
#include "PxTypes.h"
#include "harw/PxSynch.h"

#include <atomic>
#include <pthread.h>
#include <sched.h>

class PxHeap;

// Thread flags.
enum : PxUint32 {
    PX_THREAD_FLAG_KILL      = 0x01,  // the body has ended
    PX_THREAD_FLAG_TERMINATE = 0x02,  // asked to stop; the body polls CheckTerminate
    PX_THREAD_FLAG_CREATED   = 0x04,
    PX_THREAD_FLAG_JOIN_HELD = 0x08,  // the join gate is still closed
    PX_THREAD_FLAG_STARTED   = 0x10,
};

class PxThread : public PxSynchSynchronize {
public:
    // Creates the POSIX thread (stack_size 0: the default), held at the start
    // gate until Start(). Error when it could not be created.
    explicit PxThread(unsigned stack_size = 0);
    // Stops the thread: asks it to terminate, starts it if it never started
    // and waits for its end. Run is virtual, so by then only this class's
    // body is left: a derived class whose body must run even when never
    // started calls Start() and Join() in its own destructor.
    ~PxThread() override;

    virtual void InsertThreadList(PxThread* thread);
    virtual void RemoveThreadList(PxThread* thread);
    virtual void Run() {}
    virtual void Cleanup() {}

    void Start();                                        // once; later calls do nothing
    void Join(unsigned timeout = PX_SYNCH_INFINITE);     // waits for the body's end; any thread may join
    // Cancels the POSIX thread (it ends at its next cancellation point), marks
    // it ended and releases its joiners at once.
    void Exit();
    PxUint32 CheckTerminate() const { return _px_thread_flg & PX_THREAD_FLAG_TERMINATE; }
    PxUint32 CheckKill() const { return _px_thread_flg & PX_THREAD_FLAG_KILL; }
    PxUint32 CheckStart() const { return _px_thread_flg & PX_THREAD_FLAG_STARTED; }
    void SetTerminate() { _px_thread_flg |= PX_THREAD_FLAG_TERMINATE; }
    void SetKill() { _px_thread_flg |= PX_THREAD_FLAG_KILL; }

    PxUint64 GetID() const { return _px_id; }
    pthread_t GetPthreadID() const { return _px_pthread_id; }
    unsigned GetStackSize() const { return _px_stack_size; }
    void SetRetunCode(int code) { _px_return_code = code; }
    int GetRetunCode() const { return _px_return_code; }
    int SetPthreadSchedParam(int policy, const sched_param* param);
    int GetPthreadSchedParam(int* policy, sched_param* param);
    PxThread* GetNext() const { return _px_next; }

    // While set, threads use the service's unlocked (Core) operations.
    static void EnableCoreService(PxBool enable) { _px_call_core_service = enable != 0; }
    static PxBool IsCoreServiceEnabled() { return _px_call_core_service; }

private:
    friend class PxThreadService;
    static void* ThreadProc(void* arg);
    void ReleaseJoinLock();

    pthread_t             _px_pthread_id;
    pthread_attr_t        _px_pthread_attr;
    // Both gates are semaphores: each is opened by a thread other than the
    // one that closed it, which a mutex does not allow.
    PxSynchSemaphore      _px_pthread_lock;  // start gate: closed until Start
    unsigned              _px_stack_size;
    int                   _px_return_code;
    std::atomic<PxUint32> _px_thread_flg;
    PxSynchSemaphore      _px_lock;          // join gate: closed until the body ends
    PxUint64              _px_id;
    PxThread*             _px_next;          // next in the service's list

    static std::atomic<bool> _px_call_core_service;
};

// The calling POSIX thread.
pthread_t PxThreadGetCurrentID();

struct PxThreadInitParam {
    void*  heap_top;   // the service's heap area (the game passes 256 static bytes)
    size_t heap_size;
};

class PxThreadService : public PxSynchSynchronize {
public:
    // Error when the area is null or its heap failed.
    explicit PxThreadService(const PxThreadInitParam* param);
    ~PxThreadService() override;

    // Each has a form that holds the service's lock and a Core form that does not.
    PxUint64 GetNextID();
    PxUint64 GetNextIDCore();  // the next id, then advances; after a wrap to 0 restarts at 16
    void InsertThreadList(PxThread* thread);
    void InsertThreadListCore(PxThread* thread);  // at the head
    void RemoveThreadList(PxThread* thread);
    void RemoveThreadListCore(PxThread* thread);  // if listed
    PxBool GlobalLock() { return _px_global_lock.Lock(); }
    PxBool GlobalUnlock() { return _px_global_lock.Unlock(); }
    PxThread* GetThreadListRootCore() const { return m_thread_root; }
    PxHeap* GetHeap() const { return m_heap; }

protected:
    PxUint64               m_base_id;
    PxHeap*                m_heap;
    PxThread*              m_thread_root;  // newest first
    void*                  m_heap_top;
    PxSynchCriticalSection _px_global_lock;
};

// The one service, created by Initialize and deleted by Close.
PxBool PxThreadServerInitialize(const PxThreadInitParam* param);
// Asks every listed thread to stop, starts the never-started ones, joins each
// (taking it off the list) and deletes the service. False when there is none.
PxBool PxThreadServerClose();
// Forgets the service without deleting it and clears the core switch.
void PxThreadServerReset();
PxThreadService* PxThreadServerGet();  // null when there is none
