#include "platform/system/AsyncSafe.h"
#include "platform/system/detail/SpanRead.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t TestPage = 4096;

// Two pages whose first is filled with a known pattern; the second is unmapped or made
// unreadable, as the case asks.
struct PageThenHole {
    uint8_t* first = nullptr;
    explicit PageThenHole(bool unmapSecond)
    {
        void* mapped =
            ::mmap(nullptr, 2 * TestPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        first = static_cast<uint8_t*>(mapped);
        for (size_t i = 0; i < TestPage; ++i)
            first[i] = uint8_t(i * 7 + 3);
        if (unmapSecond)
            ::munmap(first + TestPage, TestPage);
        else
            ::mprotect(first + TestPage, TestPage, PROT_NONE);
    }
    ~PageThenHole()
    {
        if (first != nullptr)
            ::munmap(first, 2 * TestPage);
    }
    uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(first) + offset; }
};

// A made-up address space of four pages at FakeBase whose third page cannot be read, behind
// the two ways a kernel may answer a range that runs into it.
constexpr uintptr_t FakeBase = 0x40000;
constexpr size_t FakePages = 4;
uint8_t s_fakeBytes[FakePages * TestPage];

bool fakeReadable(uintptr_t address)
{
    return address >= FakeBase && address < FakeBase + sizeof s_fakeBytes &&
           (address - FakeBase) / TestPage != 2;
}

long copyUpToTheFault(uintptr_t address, void* destination, size_t length)
{
    size_t copied = 0;
    while (copied < length && fakeReadable(address + copied)) {
        static_cast<uint8_t*>(destination)[copied] = s_fakeBytes[address + copied - FakeBase];
        ++copied;
    }
    if (copied == 0)
        errno = EFAULT;
    return copied == 0 ? -1 : long(copied);
}

long refuseTheWholeRange(uintptr_t address, void* destination, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (!fakeReadable(address + i)) {
            errno = EFAULT;
            return -1;
        }
    return copyUpToTheFault(address, destination, length);
}

// A span read of `length` bytes at `offset` into a fixture, and the bytes it should answer.
struct SpanCase {
    const char* what;
    size_t offset;
    size_t length;
    size_t expected;
};

} // namespace

TEST(AsyncSafeTest, ASpanReadEndsWhereReadsInPiecesWouldWhicheverWayTheKernelAnswersAFault)
{
    for (size_t i = 0; i < sizeof s_fakeBytes; ++i)
        s_fakeBytes[i] = uint8_t(i * 13 + 1);
    const SpanCase cases[] = {
        {"two readable pages", 0, 2 * TestPage, 2 * TestPage},
        {"across a readable boundary", TestPage - 8, 16, 16},
        {"into the unreadable page", 2 * TestPage - 100, 200, 100},
        {"past it to a readable page", 100, 4 * TestPage - 100, 2 * TestPage - 100},
        {"starting in it", 2 * TestPage + 8, 16, 0},
        {"beyond it", 3 * TestPage + 8, 100, 100},
    };
    struct Kernel {
        const char* what;
        System::detail::WholeRangeReader read;
    };
    const Kernel kernels[] = {{"copies up to the fault", copyUpToTheFault},
                              {"refuses the whole range", refuseTheWholeRange}};
    for (const auto& kernel : kernels)
        for (const auto& c : cases) {
            uint8_t copy[FakePages * TestPage];
            size_t got = System::detail::readSpan(kernel.read, FakeBase + c.offset, copy, c.length);
            EXPECT_EQ(got, c.expected) << c.what << ", a kernel that " << kernel.what;
            EXPECT_EQ(std::memcmp(copy, s_fakeBytes + c.offset, got), 0) << c.what << ", " << kernel.what;
        }
}

TEST(AsyncSafeTest, ASpanReadStopsAtTheFirstUnreadablePage)
{
    const SpanCase cases[] = {
        {"within the readable page", 100, 200, 200},
        {"up to the page's last byte", TestPage - 64, 64, 64},
        {"across into the hole", TestPage - 100, 200, 100},
        {"across, one byte past", TestPage - 1, 2, 1},
        {"far into the hole", 8, 3 * TestPage, TestPage - 8},
        {"starting in the hole", TestPage, 16, 0},
        {"nothing asked", 0, 0, 0},
    };
    for (bool unmapSecond : {true, false}) {
        PageThenHole pages(unmapSecond);
        ASSERT_NE(pages.first, nullptr);
        const char* hole = unmapSecond ? "unmapped" : "PROT_NONE";
        for (const auto& c : cases) {
            uint8_t copy[4 * TestPage];
            std::memset(copy, 0xee, sizeof copy);
            size_t got = async_read_memory_span(pages.at(c.offset), copy, c.length);
            EXPECT_EQ(got, c.expected) << c.what << ", " << hole;
            EXPECT_EQ(std::memcmp(copy, pages.first + c.offset, c.expected), 0) << c.what << ", " << hole;
            // The record-sized read of the same range: whole, or an error.
            bool whole = async_read_memory(pages.at(c.offset), copy, c.length) == 0;
            EXPECT_EQ(whole, c.expected == c.length) << c.what << ", " << hole;
        }
    }
}

TEST(AsyncSafeTest, ASpanReadNearTheTopOfTheAddressSpaceAnswersNothing)
{
    uint8_t copy[16];
    EXPECT_EQ(async_read_memory_span(~uintptr_t(0) - 4, copy, sizeof copy), 0u) << "a range that would wrap";
    EXPECT_EQ(async_read_memory_span(16, copy, sizeof copy), 0u);
}

// The reads keep the process id once prepared; a child forked after that must still read its
// own memory, not its parent's.
TEST(AsyncSafeTest, PreparedReadsReadTheChildsOwnMemoryAfterAFork)
{
    async_read_memory_prepare();
    volatile uint64_t value = 1;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        value = 2;
        uint64_t copy = 0;
        bool ok = async_read_memory(uintptr_t(&value), &copy, sizeof copy) == 0 && copy == 2;
        copy = 0;
        ok = ok && async_read_memory_span(uintptr_t(&value), &copy, sizeof copy) == sizeof copy && copy == 2;
        // Prepared again in the child, they keep the child's id.
        async_read_memory_prepare();
        copy = 0;
        ok = ok && async_read_memory(uintptr_t(&value), &copy, sizeof copy) == 0 && copy == 2;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child read memory that was not its own";
    uint64_t copy = 0;
    EXPECT_EQ(async_read_memory(uintptr_t(&value), &copy, sizeof copy), 0);
    EXPECT_EQ(copy, 1u) << "the parent still reads its own";
}
