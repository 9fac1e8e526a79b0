// Synchronisation objects over POSIX: one lockable interface (Lock/Unlock)
// for mutexes, critical sections and semaphores, and a scoped lock.
// Every Lock takes a timeout and ignores it: locks always wait.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

#include <pthread.h>
#include <semaphore.h>
#include <sys/types.h>

// Type codes returned by GetType.
enum : int {
    PX_SYNCH_TYPE_SEMAPHORE        = 0,
    PX_SYNCH_TYPE_CRITICAL_SECTION = 1,
    PX_SYNCH_TYPE_SYNCHRONIZE      = 2,
    PX_SYNCH_TYPE_MUTEX            = 255,
};

constexpr unsigned PX_SYNCH_INFINITE = unsigned(-1);

class PxSynchObject : public PxBase {
public:
    explicit PxSynchObject(int type) : _px_type(type), _px_handle(nullptr) {}
    ~PxSynchObject() override = default;
    PxSynchObject(const PxSynchObject&) = delete;
    PxSynchObject& operator=(const PxSynchObject&) = delete;

    virtual PxBool Lock(unsigned timeout = PX_SYNCH_INFINITE);  // false: nothing to lock
    virtual PxBool Unlock();                                    // false
    virtual void* GetPthreadHandle() { return &_px_handle; }
    int GetType() const { return _px_type; }

protected:
    const int _px_type;
    void*     _px_handle;  // the critical section's mutex; unused by the others
};

class PxSynchMutex : public PxSynchObject {
public:
    // Default attributes when attr is null; a failed initialisation sets Error.
    explicit PxSynchMutex(const pthread_mutexattr_t* attr = nullptr);
    ~PxSynchMutex() override;
    PxBool Lock(unsigned timeout = PX_SYNCH_INFINITE) override;
    PxBool Unlock() override;

private:
    pthread_mutex_t _px_mutex;
    bool            _px_valid;  // initialised, so it may be used and destroyed
};

class PxSynchCriticalSection : public PxSynchObject {
public:
    PxSynchCriticalSection();
    ~PxSynchCriticalSection() override;
    PxBool Lock(unsigned timeout = PX_SYNCH_INFINITE) override;
    PxBool Unlock() override;

private:
    PxSynchMutex* Mutex() const { return static_cast<PxSynchMutex*>(_px_handle); }
};

// A lockable object with a critical section of its own; base of threads and
// of the thread service.
class PxSynchSynchronize : public PxSynchObject {
public:
    PxSynchSynchronize() : PxSynchObject(PX_SYNCH_TYPE_SYNCHRONIZE) {}
    PxBool Lock(unsigned timeout = PX_SYNCH_INFINITE) override { return _px_section.Lock(timeout); }
    PxBool Unlock() override { return _px_section.Unlock(); }

private:
    PxSynchCriticalSection _px_section;
};

// Lock waits (sem_wait), Unlock posts (sem_post); any thread may post.
class PxSynchSemaphore : public PxSynchObject {
public:
    PxSynchSemaphore(int pshared, unsigned value);                         // unnamed
    PxSynchSemaphore(const char* name, int oflag, mode_t mode, unsigned value);  // named (sem_open)
    ~PxSynchSemaphore() override;
    PxBool Lock(unsigned timeout = PX_SYNCH_INFINITE) override;
    PxBool Unlock() override;

private:
    sem_t  _px_sem;
    sem_t* _px_named_sem;  // null when unnamed
    sem_t* _px_current;    // the one in use; null when creation failed
};

// Locks obj for its lifetime. A null object or a failed lock sets Error and
// nothing is unlocked later.
class PxSynchMonitor : public PxBase {
public:
    explicit PxSynchMonitor(PxSynchObject* obj) : PxSynchMonitor(obj, PX_SYNCH_INFINITE) {}
    PxSynchMonitor(PxSynchObject* obj, unsigned timeout);
    ~PxSynchMonitor() override;
    PxSynchMonitor(const PxSynchMonitor&) = delete;
    PxSynchMonitor& operator=(const PxSynchMonitor&) = delete;

private:
    PxSynchObject* _px_obj;
    PxBool         _px_enable_unlock;
};

// Writes text unchanged to standard output under a process-wide critical
// section created on first use.
void safe_printf(const char* text);
