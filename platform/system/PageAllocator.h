// A bump allocator over pages of its own, for memory that crash-time code may take: allocation is
// one compare-and-swap on the next free address, so any number of threads and a signal handler
// may allocate at once. Optional guard pages (inaccessible) before and after the usable area turn
// an overrun into a fault instead of silent damage. Nothing is ever freed piecewise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

enum page_allocator_flags : int {
    PAGE_ALLOCATOR_GUARD_LOW = 1,
    PAGE_ALLOCATOR_GUARD_HIGH = 2,
};

// The header at the start of the usable area.
struct page_allocator {
    uintptr_t base_address;
    size_t base_size;
    uintptr_t usable_address;
    size_t usable_size;
    std::atomic<uintptr_t> next_free;
    int flags;
};

// Maps room for `initialSize` bytes and the header, rounded up to whole pages, plus a page per
// guard flag. 0, or 3 when the pages cannot be had.
int page_allocator_create(page_allocator** allocator, size_t initialSize, int flags);
// A 16-byte-aligned block, or null when it does not fit in what is left.
void* page_allocator_alloc(page_allocator* allocator, size_t size);
// Unmaps the whole region.
void page_allocator_free(page_allocator* allocator);
