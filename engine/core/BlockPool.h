#pragma once
// Small blocks for objects made and dropped every few frames (actions, animation track
// entries): a freed block goes to a per-thread free list of its size class and is handed out
// again, so a steady game takes nothing new from the heap. Blocks over 256 bytes, and every
// block under AddressSanitizer, come straight from the heap.

#include <cstddef>

namespace engine {

void* allocateBlock(std::size_t bytes);
/// `bytes` must be the size the block was allocated with.
void releaseBlock(void* block, std::size_t bytes) noexcept;

} // namespace engine
