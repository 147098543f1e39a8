#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    // False in sanitizer builds, whose runtimes own the allocator.
    static bool available();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
