#include "platform/system/FrameCursor.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <vector>

namespace {

// A fake stack: frame records are written into it by index, and the registers point into it.
// It reaches well past the span a walk searches above the stack pointer or a bad record (16 KB),
// so a search that finds nothing in the records a test wrote meets only zeros, never whatever
// the test's own frames or earlier code left on the real stack above it.
struct FakeStack {
    alignas(16) uint64_t words[4096] = {};
    uint64_t at(int index) const { return reinterpret_cast<uint64_t>(&words[index]); }
    void record(int index, uint64_t savedFramePointer, uint64_t returnAddress)
    {
        words[index] = savedFramePointer;
        words[index + 1] = returnAddress;
    }
};

// Code is any address from 0x1000 to 0x1fff.
bool fakeCode(uint64_t address, void*)
{
    return address >= 0x1000 && address < 0x2000;
}

std::vector<uint64_t> walk(const crash_machine_context& context, bool checkCode, int* last = nullptr)
{
    frame_cursor cursor;
    frame_cursor_init(&cursor, &context);
    if (checkCode)
        frame_cursor_set_code_check(&cursor, fakeCode, nullptr);
    std::vector<uint64_t> pcs;
    int result;
    while ((result = frame_cursor_next(&cursor)) == FRAME_ESUCCESS && pcs.size() < 20) {
        uint64_t pc = 0;
        EXPECT_EQ(frame_cursor_get_reg(&cursor, CRASH_REG_RIP, &pc), 0);
        pcs.push_back(pc);
    }
    if (last)
        *last = result;
    return pcs;
}

} // namespace

TEST(FrameCursorTest, FollowsTheChainUntilAZeroFramePointer)
{
    FakeStack stack;
    stack.record(4, stack.at(10), 0x1100);
    stack.record(10, stack.at(20), 0x1200);
    stack.record(20, 0, 0x1300);
    crash_machine_context context{};
    context.regs[CRASH_REG_RIP] = 0x1010;
    context.regs[CRASH_REG_RSP] = stack.at(0);
    context.regs[CRASH_REG_RBP] = stack.at(4);
    context.regs[CRASH_REG_RAX] = 42;
    int last = -1;
    EXPECT_EQ(walk(context, false, &last), (std::vector<uint64_t>{0x1010, 0x1100, 0x1200}));
    EXPECT_EQ(last, FRAME_ENOFRAME);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1100, 0x1200}));

    frame_cursor cursor;
    frame_cursor_init(&cursor, &context);
    frame_cursor_next(&cursor);
    uint64_t value = 0;
    EXPECT_EQ(frame_cursor_get_reg(&cursor, CRASH_REG_RAX, &value), 0)
        << "the first frame has every register";
    EXPECT_EQ(value, 42u);
    frame_cursor_next(&cursor);
    EXPECT_EQ(frame_cursor_get_reg(&cursor, CRASH_REG_RAX, &value), FRAME_ENOTSUP) << "later frames only rip";
    EXPECT_EQ(frame_cursor_get_reg(&cursor, CRASH_REG_RIP, &value), 0);
    EXPECT_EQ(value, 0x1100u);
}

TEST(FrameCursorTest, ADamagedChainEndsTheWalk)
{
    FakeStack stack;
    crash_machine_context context{};
    context.regs[CRASH_REG_RIP] = 0x1010;
    context.regs[CRASH_REG_RSP] = stack.at(0);
    struct Case {
        const char* what;
        uint64_t rbp;
        std::vector<uint64_t> pcs;
    };
    stack.record(10, stack.at(4), 0x1100); // points down the stack
    stack.record(30, stack.at(40), 0x1200);
    stack.record(40, stack.at(41) - 3, 0x1300); // misaligned next record
    Case cases[] = {
        {"a record pointing down", stack.at(10), {0x1010}},
        {"an unreadable frame pointer", 8, {0x1010}},
        {"a misaligned frame pointer", stack.at(30), {0x1010, 0x1200, 0x1300}},
    };
    for (const auto& c : cases) {
        context.regs[CRASH_REG_RBP] = c.rbp;
        int last = 0;
        EXPECT_EQ(walk(context, false, &last), c.pcs) << c.what;
        EXPECT_EQ(last, FRAME_EBADFRAME) << c.what;
    }
}

TEST(FrameCursorTest, WithACodeCheckAnRbpThatLeadsNowhereIsReplacedByTheNearestRecordAboveTheStackPointer)
{
    FakeStack stack;
    stack.words[2] = stack.at(50); // looks like a frame pointer, but no code beside it
    stack.words[3] = 0x9999;
    stack.record(6, stack.at(16), 0x1100);
    stack.record(16, 0, 0x1200);
    crash_machine_context context{};
    context.regs[CRASH_REG_RIP] = 0x1010;
    context.regs[CRASH_REG_RSP] = stack.at(1);
    context.regs[CRASH_REG_RBP] = 0x12345; // the C library's use of rbp
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1100}));
    EXPECT_EQ(walk(context, false), (std::vector<uint64_t>{0x1010})) << "without a check the walk just ends";

    stack.record(16, stack.at(30), 0x5000); // a return address that is no code
    stack.record(30, 0, 0x1300);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1100}));
}

TEST(FrameCursorTest, TheWalkReadsPastOneReadOfTheStackAndStepsOverUnreadablePages)
{
    // The stack is read 1 KB at a time: a chain whose records lie further apart, and a record
    // that starts in the last 8 bytes of what the search's first read brings in, are still
    // followed.
    FakeStack stack;
    stack.record(4, stack.at(300), 0x1100);
    stack.record(300, stack.at(1000), 0x1200);
    stack.record(1000, 0, 0x1300);
    crash_machine_context context{};
    context.regs[CRASH_REG_RIP] = 0x1010;
    context.regs[CRASH_REG_RSP] = stack.at(0);
    context.regs[CRASH_REG_RBP] = stack.at(4);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1100, 0x1200}));

    FakeStack searched;
    searched.record(127, searched.at(140), 0x1400);
    searched.record(140, 0, 0x1500);
    context.regs[CRASH_REG_RSP] = searched.at(0);
    context.regs[CRASH_REG_RBP] = 0x12345;
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1400}));

    // Three pages: the stack pointer's, a middle one, and one with a good record. The first
    // record above the stack pointer runs from the first page into the middle one: taken while
    // that page is readable, left out once it is not (nor mapped), when the search goes on past
    // the hole. Below it the stack holds code addresses, as earlier calls leave them, which
    // never make a record of their own.
    constexpr size_t Page = 4096;
    void* mapped = ::mmap(nullptr, 3 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* words = static_cast<uint64_t*>(mapped);
    auto address = [&](size_t word) { return reinterpret_cast<uint64_t>(&words[word]); };
    constexpr size_t PerPage = Page / 8;
    for (size_t i = PerPage - 300; i < PerPage - 1; ++i)
        words[i] = 0x1600;
    words[PerPage - 1] = address(2 * PerPage + 40);
    words[PerPage] = 0x1600;
    words[2 * PerPage + 2] = address(2 * PerPage + 40);
    words[2 * PerPage + 3] = 0x1300;
    words[2 * PerPage + 40] = 0;
    context.regs[CRASH_REG_RSP] = address(PerPage - 200);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1600}));
    ASSERT_EQ(::mprotect(&words[PerPage], Page, PROT_NONE), 0);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1300})) << "an unreadable page";
    ::munmap(&words[PerPage], Page);
    EXPECT_EQ(walk(context, true), (std::vector<uint64_t>{0x1010, 0x1300})) << "an unmapped hole";
    ::munmap(&words[0], Page);
    ::munmap(&words[2 * PerPage], Page);
}

TEST(FrameCursorTest, RegisterNamesAndResultTexts)
{
    EXPECT_STREQ(frame_reg_name(CRASH_REG_RAX), "rax");
    EXPECT_STREQ(frame_reg_name(CRASH_REG_R8), "r8");
    EXPECT_STREQ(frame_reg_name(CRASH_REG_RFLAGS), "rflags");
    EXPECT_STREQ(frame_reg_name(CRASH_REG_GS), "gs");
    EXPECT_DEATH(frame_reg_name(21), "");
    EXPECT_STREQ(frame_strerror(FRAME_EBADFRAME), "Corrupted frame");
    EXPECT_STREQ(frame_strerror(8), "Unhandled error code");
}
