#include "platform/system/AsyncSafe.h"
#include "platform/system/PageAllocator.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(PageAllocatorTest, GuardedAllocatorSpansThreePagesAndBumpsInSixteenByteSteps)
{
    page_allocator* allocator = nullptr;
    ASSERT_EQ(page_allocator_create(&allocator, 100, PAGE_ALLOCATOR_GUARD_LOW | PAGE_ALLOCATOR_GUARD_HIGH),
              0);
    EXPECT_EQ(allocator->base_size, 3u * 4096);
    auto header = reinterpret_cast<uintptr_t>(allocator);
    EXPECT_EQ(header, allocator->base_address + 4096) << "the header follows the low guard page";
    // The header takes 48 bytes here (64-bit fields), so blocks start at the next 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page_allocator_alloc(allocator, 1)), header + 48);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page_allocator_alloc(allocator, 1)), header + 64);

    uint8_t probe;
    EXPECT_NE(async_read_memory(allocator->base_address, &probe, 1), 0)
        << "the low guard page is inaccessible";
    EXPECT_NE(async_read_memory(allocator->base_address + 2 * 4096, &probe, 1), 0) << "so is the high one";
    EXPECT_EQ(async_read_memory(header + 4095, &probe, 1), 0);

    uintptr_t next = allocator->next_free.load();
    EXPECT_EQ(page_allocator_alloc(allocator, 4096), nullptr) << "larger than what is left";
    EXPECT_EQ(allocator->next_free.load(), next);
    uintptr_t left = header + 4096 - next;
    void* last = page_allocator_alloc(allocator, left);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(last), next) << "exactly what is left still fits";
    EXPECT_EQ(page_allocator_alloc(allocator, 1), nullptr);
    page_allocator_free(allocator);
}

TEST(PageAllocatorTest, ConcurrentAllocationsNeverOverlap)
{
    page_allocator* allocator = nullptr;
    ASSERT_EQ(page_allocator_create(&allocator, 64 * 1024, 0), 0);
    std::vector<std::vector<uintptr_t>> got(4);
    std::vector<std::thread> threads;
    for (auto& mine : got)
        threads.emplace_back([&allocator, &mine] {
            while (void* block = page_allocator_alloc(allocator, 24))
                mine.push_back(reinterpret_cast<uintptr_t>(block));
        });
    for (auto& thread : threads)
        thread.join();
    std::set<uintptr_t> all;
    for (const auto& mine : got)
        for (uintptr_t block : mine) {
            EXPECT_EQ(block % 16, 0u);
            all.insert(block);
        }
    size_t total = 0;
    for (const auto& mine : got)
        total += mine.size();
    EXPECT_EQ(all.size(), total);
    EXPECT_GE(total, (64u * 1024) / 32 - 2) << "the whole area was handed out";
    page_allocator_free(allocator);
}
