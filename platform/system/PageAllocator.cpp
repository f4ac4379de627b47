#include "platform/system/PageAllocator.h"

#include "platform/system/AsyncSafe.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uintptr_t alignUp(uintptr_t value, uintptr_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

int page_allocator_create(page_allocator** allocator, size_t initialSize, int flags)
{
    auto page = size_t(::sysconf(_SC_PAGESIZE));
    size_t usable = alignUp(initialSize + sizeof(page_allocator), page);
    size_t total = usable;
    if (flags & PAGE_ALLOCATOR_GUARD_LOW)
        total += page;
    if (flags & PAGE_ALLOCATOR_GUARD_HIGH)
        total += page;
    void* region = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return CRASH_ENOMEM;
    auto base = reinterpret_cast<uintptr_t>(region);
    uintptr_t start = base + ((flags & PAGE_ALLOCATOR_GUARD_LOW) ? page : 0);
    if (((flags & PAGE_ALLOCATOR_GUARD_LOW) && ::mprotect(region, page, PROT_NONE) != 0) ||
        ((flags & PAGE_ALLOCATOR_GUARD_HIGH) &&
         ::mprotect(reinterpret_cast<void*>(start + usable), page, PROT_NONE) != 0)) {
        ::munmap(region, total);
        return CRASH_ENOMEM;
    }
    auto* header = new (reinterpret_cast<void*>(start)) page_allocator;
    header->base_address = base;
    header->base_size = total;
    header->usable_address = start;
    header->usable_size = usable;
    header->next_free.store(alignUp(start + sizeof(page_allocator), 16));
    header->flags = flags;
    *allocator = header;
    return CRASH_ESUCCESS;
}

void* page_allocator_alloc(page_allocator* allocator, size_t size)
{
    uintptr_t end = allocator->usable_address + allocator->usable_size;
    uintptr_t current = allocator->next_free.load(std::memory_order_acquire);
    while (current <= end && end - current >= size) {
        if (allocator->next_free.compare_exchange_weak(current, alignUp(current + size, 16),
                                                       std::memory_order_acq_rel))
            return reinterpret_cast<void*>(current);
    }
    return nullptr;
}

void page_allocator_free(page_allocator* allocator)
{
    ::munmap(reinterpret_cast<void*>(allocator->base_address), allocator->base_size);
}
