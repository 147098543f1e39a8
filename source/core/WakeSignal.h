#pragma once

#include <atomic>
#include <cerrno>

#include <semaphore.h>

namespace grumvale
{

// Wakes a thread that sleeps until there is work. `post` may be called on the
// audio thread: it never waits and never allocates (an atomic exchange, and a
// semaphore post only when the sleeper has not been woken yet). Posts that
// come before the sleeper has looked fold into one.
class WakeSignal
{
public:
    WakeSignal() noexcept { sem_init (&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy (&semaphore); }

    void post() noexcept
    {
        if (! pending.exchange (true, std::memory_order_acq_rel))
            sem_post (&semaphore);
    }

    // Sleeps until the next post, or returns at once if one came since the last wait.
    void wait() noexcept
    {
        while (sem_wait (&semaphore) != 0 && errno == EINTR)
        {
        }
        pending.store (false, std::memory_order_release);
    }

    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

private:
    sem_t semaphore;
    std::atomic<bool> pending { false };
};

} // namespace grumvale
