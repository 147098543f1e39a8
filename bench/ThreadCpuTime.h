#pragma once

#include <ctime>

namespace benchtiming
{

// The CPU time the calling thread has used so far, in microseconds. Timing a
// block with it leaves out the time the system gave other threads meanwhile,
// which on a busy machine would otherwise decide the worst blocks (time a
// virtual machine's host takes away still counts).
inline double threadCpuMicros() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return 1.0e6 * (double) now.tv_sec + 1.0e-3 * (double) now.tv_nsec;
}

} // namespace benchtiming
