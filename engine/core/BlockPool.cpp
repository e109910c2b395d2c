#include "engine/core/BlockPool.h"

#include <algorithm>
#include <new>

// Under AddressSanitizer every block comes from the heap, so a dangling object is still
// caught rather than hidden by a reused block.
#if defined(__SANITIZE_ADDRESS__)
#define NUMBREL_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMBREL_BLOCK_POOL 0
#endif
#endif
#ifndef NUMBREL_BLOCK_POOL
#define NUMBREL_BLOCK_POOL 1
#endif

namespace engine {
namespace {

// Free lists of blocks in steps of 16 bytes up to 256, one set per thread (actions and track
// entries are made and dropped on the main thread; a block freed on another thread joins that
// thread's lists, which is fine: every block is a plain heap block of its class's size). A list
// keeps at most kMaxFreeBlocks, so a burst does not pin its memory for ever.
constexpr std::size_t kBlockGrain = 16;
constexpr std::size_t kBlockClasses = 16;
constexpr std::size_t kMaxFreeBlocks = 4096;

struct FreeBlock {
    FreeBlock* next;
};

struct BlockPool {
    FreeBlock* heads[kBlockClasses] = {};
    std::size_t counts[kBlockClasses] = {};
    ~BlockPool();
};

thread_local BlockPool blockPool;
// Trivially destructible, so still readable while the thread's other objects (and, on the main
// thread, the static ones) are destroyed after the pool.
thread_local bool blockPoolGone = false;

BlockPool::~BlockPool() {
    blockPoolGone = true;
    for (FreeBlock*& head : heads) {
        while (head) {
            FreeBlock* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
}

std::size_t blockClass(std::size_t bytes) {
    return (std::max<std::size_t>(bytes, 1) - 1) / kBlockGrain;
}

} // namespace

void* allocateBlock(std::size_t bytes) {
    const std::size_t c = blockClass(bytes);
    if (!NUMBREL_BLOCK_POOL || c >= kBlockClasses) return ::operator new(bytes);
    if (!blockPoolGone) {
        if (FreeBlock* block = blockPool.heads[c]) {
            blockPool.heads[c] = block->next;
            --blockPool.counts[c];
            return block;
        }
    }
    return ::operator new((c + 1) * kBlockGrain);
}

void releaseBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t c = blockClass(bytes);
    if (NUMBREL_BLOCK_POOL && c < kBlockClasses && !blockPoolGone && blockPool.counts[c] < kMaxFreeBlocks) {
        auto* free = static_cast<FreeBlock*>(block);
        free->next = blockPool.heads[c];
        blockPool.heads[c] = free;
        ++blockPool.counts[c];
        return;
    }
    ::operator delete(block);
}

} // namespace engine
