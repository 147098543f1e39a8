/*
 * Counts heap calls and mutex locks by defining the C allocator entry points and
 * pthread_mutex_lock in the test binary. Each definition bumps a thread-local counter while
 * counting is on, then forwards to the C library's own function. An AllocationCounter zeroes the
 * three counts and turns counting on for its thread when constructed, and turns it off when
 * destroyed; other threads' calls are never counted. In sanitizer builds none of the overrides are
 * compiled, and available() reports false.
 */
#include "AllocationCounter.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
// Clang's feature test and GCC's macros each mark a sanitizer build.
#define GRUMVALE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define GRUMVALE_SANITIZED 1
#endif

// The test binaries interpose the C allocator and the mutex lock, so every
// heap allocation, free and blocking lock is seen: operator new and delete,
// JUCE's HeapBlock, std::mutex and JUCE's CriticalSection all end up here.
#ifndef GRUMVALE_SANITIZED
#include <dlfcn.h>
#include <pthread.h>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
using MutexLock = int (*) (pthread_mutex_t*);
// Null until looked up; the lock override looks it up itself if a lock is taken before the
// constructor has run.
MutexLock libcMutexLock = nullptr;

// Looked up before main; a lock taken earlier looks it up itself.
[[gnu::constructor (101)]] void findLibcMutexLock()
{
    // RTLD_NEXT finds the next definition after this one, the C library's, so the override
    // forwards to it instead of calling itself.
    libcMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
}
} // namespace

#endif

namespace
{
// thread_local, so only the thread that opened an AllocationCounter is counted.
thread_local bool counting = false;
thread_local std::size_t allocations = 0, frees = 0, locks = 0;

[[maybe_unused]] void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#ifndef GRUMVALE_SANITIZED
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        // Served by memalign and counted the same way.
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12 /* ENOMEM */;
    }

    void free (void* pointer)
    {
        // Freeing a null pointer is not counted.
        if (pointer != nullptr && counting)
            ++frees;
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++locks;
        if (libcMutexLock == nullptr)
            findLibcMutexLock();
        return libcMutexLock (mutex);
    }
}
#endif

bool AllocationCounter::available()
{
#ifdef GRUMVALE_SANITIZED
    return false;
#else
    return true;
#endif
}

AllocationCounter::AllocationCounter()
{
    allocations = ::frees = ::locks = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::count() const { return allocations; }
std::size_t AllocationCounter::frees() const { return ::frees; }
std::size_t AllocationCounter::locks() const { return ::locks; }
