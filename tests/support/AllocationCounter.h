#pragma once

#include <cstddef>

// Counts what the calling thread does that a real-time thread must not, while
// a scope is open: heap allocations, frees and blocking mutex locks.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const; // allocations
    std::size_t frees() const;
    std::size_t locks() const;

    // Allocations, frees and locks together.
    std::size_t total() const { return count() + frees() + locks(); }

    // False in sanitizer builds, whose runtimes own the allocator and the locks.
    static bool available();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
