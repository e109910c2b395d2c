#pragma once
// Counts heap allocations of the whole program (include in exactly one file per benchmark
// binary): the global operator new is replaced by a counting one.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> allocationCount{0};
inline std::atomic<long long> allocatedBytes{0};
}

void* operator new(std::size_t size) {
    bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    bench::allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
    bench::allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
