#include "platform/foundation/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PathCase {
    const char* path;
    const char* last;
    const char* extension;
    const char* withoutLast;
    const char* withoutExtension;
};

TEST(PathTest, ComponentAndExtensionEdgeCases)
{
    const PathCase cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
        {"/tmp/archive.tar.gz", "archive.tar.gz", "gz", "/tmp", "/tmp/archive.tar"},
        {"/tmp/lock/", "lock", "", "/tmp", "/tmp/lock"},
        {"/tmp//a.b//", "a.b", "b", "/tmp", "/tmp/a"},
        {"/tmp", "tmp", "", "/", "/tmp"},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"scratch.tiff", "scratch.tiff", "tiff", "", "scratch"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"/dir/.scratch.tiff", ".scratch.tiff", "tiff", "/dir", "/dir/.scratch"},
        {"/dir/scratch..tiff", "scratch..tiff", "tiff", "/dir", "/dir/scratch."},
        {"/dir/trailing.", "trailing.", "", "/dir", "/dir/trailing."},
        {"/dir.d/file", "file", "", "/dir.d", "/dir.d/file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Foundation::lastPathComponent(c.path), c.last);
        EXPECT_EQ(Foundation::pathExtension(c.path), c.extension);
        EXPECT_EQ(Foundation::deletingLastPathComponent(c.path), c.withoutLast);
        EXPECT_EQ(Foundation::deletingPathExtension(c.path), c.withoutExtension);
    }
}

TEST(PathTest, Appending)
{
    using Foundation::appendingPathComponent;
    using Foundation::appendingPathExtension;
    EXPECT_EQ(appendingPathComponent("/tmp", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/tmp/", "scratch.tiff"), "/tmp/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/", "scratch.tiff"), "/scratch.tiff");
    EXPECT_EQ(appendingPathComponent("", "scratch.tiff"), "scratch.tiff");
    EXPECT_EQ(appendingPathComponent("/tmp/", ""), "/tmp");
    EXPECT_EQ(appendingPathComponent("/tmp", "a/b/"), "/tmp/a/b");
    EXPECT_EQ(appendingPathComponent("/tmp", "/a"), "/tmp/a");

    EXPECT_EQ(appendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
    EXPECT_EQ(appendingPathExtension("/tmp/scratch.", "tiff"), "/tmp/scratch..tiff");
    EXPECT_EQ(appendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
    EXPECT_EQ(appendingPathExtension("/", "tiff"), "/");
}

TEST(PathTest, Components)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Foundation::pathComponents("/tmp/scratch"), (V{"/", "tmp", "scratch"}));
    EXPECT_EQ(Foundation::pathComponents("tmp//scratch/"), (V{"tmp", "scratch", "/"}));
    EXPECT_EQ(Foundation::pathComponents("/"), (V{"/"}));
    EXPECT_EQ(Foundation::pathComponents(""), V{});
}

} // namespace
