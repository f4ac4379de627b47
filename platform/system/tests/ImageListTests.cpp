#include "platform/system/AsyncSafe.h"
#include "platform/system/ImageList.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern "C" __attribute__((noinline)) int image_list_test_marker(int x)
{
    return x * 3 + 1;
}

namespace {

struct Found {
    uint64_t address = 0;
    std::string name;
};

void remember(uint64_t address, const char* name, void* context)
{
    auto* found = static_cast<Found*>(context);
    found->address = address;
    found->name = name;
}

struct ListFixture {
    image_list list;
    ListFixture() { image_list_init(&list); }
    ~ListFixture() { image_list_free(&list); }
    std::vector<std::string> names()
    {
        std::vector<std::string> result;
        for (auto* node = image_list_next(&list, nullptr); node; node = image_list_next(&list, node))
            result.push_back(node->image.name);
        return result;
    }
};

std::string exePath()
{
    char path[4096] = {};
    ::readlink("/proc/self/exe", path, sizeof path - 1);
    return path;
}

} // namespace

TEST(ImageListTest, ListsTheExecutableFirstAndMapsCodeAddressesToTheirImages)
{
    ListFixture f;
    image_list_update(&f.list);
    auto names = f.names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), exePath()) << "the loader's empty name is the executable";

    image_list_set_reading(&f.list, true);
    auto marker = reinterpret_cast<uint64_t>(&image_list_test_marker);
    image_list_node* exe = image_list_image_for_address(&f.list, marker);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe->image.name, exePath());
    EXPECT_EQ(exe->image.cpu_type, 0x1000007u);
    EXPECT_EQ(exe->image.cpu_subtype, 3u);
    uint64_t end = exe->image.header_address + exe->image.text_size;
    EXPECT_EQ(image_list_image_for_address(&f.list, end - 1), exe);
    image_list_node* after = image_list_image_for_address(&f.list, end);
    EXPECT_TRUE(after == nullptr || after != exe) << "the first byte after the code is not in the image";

    image_list_node* libc = image_list_image_for_address(&f.list, reinterpret_cast<uint64_t>(&::getpid));
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(libc->image.name.find("libc.so"), std::string::npos);
    image_list_set_reading(&f.list, false);
}

TEST(ImageListTest, NamesAReturnAddressInsideAFunction)
{
    ListFixture f;
    image_list_update(&f.list);
    image_list_set_reading(&f.list, true);
    auto marker = reinterpret_cast<uint64_t>(&image_list_test_marker);
    image_list_node* exe = image_list_image_for_address(&f.list, marker);
    ASSERT_NE(exe, nullptr);
    Found found;
    ASSERT_EQ(find_symbol(&exe->image, marker + 3, remember, &found), 0);
    EXPECT_EQ(found.name, "image_list_test_marker");
    EXPECT_EQ(found.address, marker);

    image_list_node* libc = image_list_image_for_address(&f.list, reinterpret_cast<uint64_t>(&::getpid));
    ASSERT_NE(libc, nullptr);
    ASSERT_EQ(find_symbol(&libc->image, reinterpret_cast<uint64_t>(&::getpid), remember, &found), 0)
        << "a stripped library is named from its dynamic symbols";
    EXPECT_EQ(found.address, reinterpret_cast<uint64_t>(&::getpid));
    EXPECT_NE(found.name.find("getpid"), std::string::npos);
    image_list_set_reading(&f.list, false);
}

TEST(ImageListTest, TheBuildIdIsTheOneInTheFile)
{
    ListFixture f;
    image_list_update(&f.list);
    const elf_image& exe = image_list_next(&f.list, nullptr)->image;
    ASSERT_GE(exe.uuid_len, 8u) << "the linker writes a GNU build id (8 bytes from lld, 20 from ld)";
    std::ifstream in(exePath(), std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string note("GNU", 4);
    note.append(reinterpret_cast<const char*>(exe.uuid), exe.uuid_len);
    EXPECT_NE(file.find(note), std::string::npos);
}

TEST(ImageListTest, BestSymbolIsTheGreatestAtOrBelowAndTheFirstAmongEquals)
{
    elf_image image;
    image.slide = 0x10000;
    std::string longName(300, 'n');
    image.symbols = {{0x1000, "first"}, {0x1400, "second"}, {0x1400, "alias"}, {0x2000, longName.c_str()}};
    struct Case {
        uint64_t pc;
        int result;
        const char* name;
        uint64_t address;
    } cases[] = {
        {0x10FFF, CRASH_ENOTFOUND, "", 0}, {0x11000, 0, "first", 0x11000},  {0x113FF, 0, "first", 0x11000},
        {0x11400, 0, "second", 0x11400},   {0x11FFF, 0, "second", 0x11400},
    };
    for (const auto& c : cases) {
        Found found;
        EXPECT_EQ(find_symbol(&image, c.pc, remember, &found), c.result) << std::hex << c.pc;
        EXPECT_EQ(found.name, c.name) << std::hex << c.pc;
        EXPECT_EQ(found.address, c.address) << std::hex << c.pc;
    }
    Found found;
    ASSERT_EQ(find_symbol(&image, 0x12000, remember, &found), 0);
    EXPECT_EQ(found.name, std::string(255, 'n')) << "names are cut to 255 bytes";
}

TEST(ImageListTest, SomethingThatIsNotAnElfHeaderIsNotAdded)
{
    ListFixture f;
    static const uint8_t notElf[64] = {0xCF, 0xFA, 0xED, 0xFE};
    EXPECT_EQ(image_list_append(&f.list, reinterpret_cast<uintptr_t>(notElf), 0, "fake"), CRASH_EINVAL);
    EXPECT_EQ(image_list_append(&f.list, 16, 0, "unreadable"), CRASH_EINTERNAL);
    EXPECT_TRUE(f.names().empty());
}

TEST(ImageListTest, UpdateFollowsLibrariesLoadedAndUnloadedLater)
{
    ListFixture f;
    image_list_update(&f.list);
    const char* candidates[] = {"libresolv.so.2", "libutil.so.1", "libanl.so.1", "libz.so.1"};
    const char* chosen = nullptr;
    for (const char* candidate : candidates)
        if (!dlopen(candidate, RTLD_NOW | RTLD_NOLOAD)) {
            chosen = candidate;
            break;
        }
    ASSERT_NE(chosen, nullptr);
    auto listed = [&] {
        for (const auto& name : f.names())
            if (name.find(chosen) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_FALSE(listed());
    void* handle = dlopen(chosen, RTLD_NOW);
    ASSERT_NE(handle, nullptr);
    image_list_update(&f.list);
    EXPECT_TRUE(listed());
    EXPECT_EQ(f.names().front(), exePath()) << "new images go to the end";
    dlclose(handle);
    image_list_update(&f.list);
    EXPECT_FALSE(listed());
}

TEST(ImageListTest, RemovingWaitsForTheReaderToLeave)
{
    ListFixture f;
    // The executable's own header, found through the loader.
    image_list_update(&f.list);
    uintptr_t header = image_list_next(&f.list, nullptr)->image.header_address;
    image_list_set_reading(&f.list, true);
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        image_list_remove(&f.list, header);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load());
    EXPECT_NE(image_list_next(&f.list, nullptr)->image.header_address, header) << "already unlinked";
    image_list_set_reading(&f.list, false);
    remover.join();
    EXPECT_TRUE(removed.load());
}
