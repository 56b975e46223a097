#include "support/LockProbe.h"

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZARVO_SANITIZER_OWNS_THE_LOCKS 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZARVO_SANITIZER_OWNS_THE_LOCKS 1
#endif

#if defined(__linux__) && defined(__GLIBC__) && ! ZARVO_SANITIZER_OWNS_THE_LOCKS
 #define ZARVO_LOCK_PROBE 1
#endif

namespace
{
// Plain thread-locals in the executable use static TLS: touching them inside the lock
// neither allocates nor locks.
thread_local int probeDepth = 0;
thread_local std::size_t probeCount = 0;
} // namespace

#if ZARVO_LOCK_PROBE

 #include <pthread.h>

// glibc's own lock under a name of its own, bound to the symbol's first version, so the
// replacement below can hand every call on.
extern "C" int zarvoRealMutexLock (pthread_mutex_t*);
__asm__ (".symver zarvoRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (probeDepth > 0)
        ++probeCount;
    return zarvoRealMutexLock (mutex);
}

#endif

namespace zarvo::test
{

LockProbe::LockProbe() noexcept : startCount (probeCount)
{
    ++probeDepth;
}

LockProbe::~LockProbe()
{
    --probeDepth;
}

bool LockProbe::isAvailable() noexcept
{
   #if ZARVO_LOCK_PROBE
    return true;
   #else
    return false;
   #endif
}

std::size_t LockProbe::count() const noexcept
{
    return probeCount - startCount;
}

} // namespace zarvo::test
