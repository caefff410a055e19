// Locks that the thread-safety analysis understands: the standard mutexes
// carry no annotations, so every lock of the plug-in and the host library
// is one of these, held through the scoped guards below.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "base/thread_annotations.h"

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
    // For condition variables, which wait on the standard mutex itself.
    std::mutex& native() { return m_mutex; }

private:
    std::mutex m_mutex;
};

class CAPABILITY("mutex") RecursiveMutex {
public:
    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

class CAPABILITY("mutex") SharedMutex {
public:
    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }
    void lock_shared() ACQUIRE_SHARED() { m_mutex.lock_shared(); }
    void unlock_shared() RELEASE_SHARED() { m_mutex.unlock_shared(); }

private:
    std::shared_mutex m_mutex;
};

// Holds a lock for a scope.
template <class Lockable>
class SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(Lockable& lock) ACQUIRE(lock) : m_lock(lock) { m_lock.lock(); }
    ~LockGuard() RELEASE() { m_lock.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lockable& m_lock;
};

// Holds a Mutex for a scope in the form a condition variable waits with.
// Waits go in loops over their condition in the function that holds this
// lock, so that the analysis sees every guarded read under it.
class SCOPED_CAPABILITY MutexUniqueLock {
public:
    explicit MutexUniqueLock(Mutex& lock) ACQUIRE(lock) : m_lock(lock.native()) {}
    ~MutexUniqueLock() RELEASE() {}
    MutexUniqueLock(const MutexUniqueLock&) = delete;
    MutexUniqueLock& operator=(const MutexUniqueLock&) = delete;

    std::unique_lock<std::mutex>& native() { return m_lock; }

private:
    std::unique_lock<std::mutex> m_lock;
};

// Holds a shared mutex for reading for a scope.
class SCOPED_CAPABILITY SharedLockGuard {
public:
    explicit SharedLockGuard(SharedMutex& lock) ACQUIRE_SHARED(lock) : m_lock(lock) { m_lock.lock_shared(); }
    ~SharedLockGuard() RELEASE() { m_lock.unlock_shared(); }
    SharedLockGuard(const SharedLockGuard&) = delete;
    SharedLockGuard& operator=(const SharedLockGuard&) = delete;

private:
    SharedMutex& m_lock;
};
