// POSIX mutexes and semaphores behind the framework's lockable objects.
#include "harw/PxSynch.h"

#include <cstdio>

// The base object refuses both calls, so a type that does not override them cannot appear to be
// locked.
PxBool PxSynchObject::Lock(unsigned) { return PX_FALSE; }
PxBool PxSynchObject::Unlock() { return PX_FALSE; }

// ---- mutex ---------------------------------------------------------------------
PxSynchMutex::PxSynchMutex(const pthread_mutexattr_t* attr)
    : PxSynchObject(PX_SYNCH_TYPE_MUTEX), _px_mutex(), _px_valid(false)
{
    // _px_valid gates locking, unlocking and destruction, since using a mutex whose initialisation
    // failed is undefined.
    if (pthread_mutex_init(&_px_mutex, attr) == 0) _px_valid = true;
    else SetError();
}

PxSynchMutex::~PxSynchMutex()
{
    if (_px_valid) pthread_mutex_destroy(&_px_mutex);
}

// The timeout is ignored: the call blocks until the mutex is free.
PxBool PxSynchMutex::Lock(unsigned)
{
    return _px_valid && pthread_mutex_lock(&_px_mutex) == 0;
}

PxBool PxSynchMutex::Unlock()
{
    return _px_valid && pthread_mutex_unlock(&_px_mutex) == 0;
}

// ---- critical section ----------------------------------------------------------
PxSynchCriticalSection::PxSynchCriticalSection() : PxSynchObject(PX_SYNCH_TYPE_CRITICAL_SECTION)
{
    auto* mutex = new PxSynchMutex(nullptr);
    _px_handle = mutex;
    // The inner mutex's error is passed on, so callers need to check the section alone. Locking it
    // then returns false.
    if (mutex->CheckError()) SetError();
}

PxSynchCriticalSection::~PxSynchCriticalSection() { delete Mutex(); }
PxBool PxSynchCriticalSection::Lock(unsigned timeout) { return Mutex()->Lock(timeout); }
PxBool PxSynchCriticalSection::Unlock() { return Mutex()->Unlock(); }

// ---- semaphore -----------------------------------------------------------------
PxSynchSemaphore::PxSynchSemaphore(int pshared, unsigned value)
    : PxSynchObject(PX_SYNCH_TYPE_SEMAPHORE), _px_sem(), _px_named_sem(nullptr), _px_current(nullptr)
{
    // _px_current stays null on failure, which makes Lock and Unlock return false.
    if (sem_init(&_px_sem, pshared, value) == 0) _px_current = &_px_sem;
    else SetError();
}

PxSynchSemaphore::PxSynchSemaphore(const char* name, int oflag, mode_t mode, unsigned value)
    : PxSynchObject(PX_SYNCH_TYPE_SEMAPHORE), _px_sem(), _px_named_sem(nullptr), _px_current(nullptr)
{
    // A null name is treated like a failed open. The mode and value take effect only when the call
    // creates the semaphore.
    sem_t* sem = name ? sem_open(name, oflag, mode, value) : SEM_FAILED;
    if (sem == SEM_FAILED) {
        SetError();
        return;
    }
    _px_named_sem = sem;
    _px_current = sem;
}

PxSynchSemaphore::~PxSynchSemaphore()
{
    // A named semaphore is closed but not unlinked, so its name and count outlive this object. An
    // unnamed one is destroyed only if it was initialised.
    if (_px_named_sem) sem_close(_px_named_sem);
    else if (_px_current) sem_destroy(&_px_sem);
}

PxBool PxSynchSemaphore::Lock(unsigned)
{
    // A signal can interrupt the wait, which also returns -1. The semaphore is not taken then, so
    // the result must be checked.
    return _px_current && sem_wait(_px_current) != -1;
}

PxBool PxSynchSemaphore::Unlock()
{
    return _px_current && sem_post(_px_current) != -1;
}

// ---- monitor -------------------------------------------------------------------
PxSynchMonitor::PxSynchMonitor(PxSynchObject* obj, unsigned timeout) : _px_obj(obj), _px_enable_unlock(PX_FALSE)
{
    // A null object or a refused lock sets the error instead of stopping the caller, who must
    // check it before relying on the lock.
    if (obj && obj->Lock(timeout)) _px_enable_unlock = PX_TRUE;
    else SetError();
}

PxSynchMonitor::~PxSynchMonitor()
{
    // Releases only a lock this monitor took itself.
    if (_px_enable_unlock) _px_obj->Unlock();
}

// ---- locked print --------------------------------------------------------------
void safe_printf(const char* text)
{
    if (!text) return;
    static PxSynchCriticalSection section;  // built on first use, thread-safe
    // Held until the function returns, after the flush, so texts from several threads do not mix.
    PxSynchMonitor lock(&section);
    std::fputs(text, stdout);
    std::fflush(stdout);
}
