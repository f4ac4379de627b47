#include "platform/foundation/URL.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using Foundation::URL;

namespace {

using Text = std::optional<std::string>;

struct ComponentsCase {
    const char* text;
    Text scheme, user, password, host;
    std::optional<int> port;
    std::string path;
    Text query, fragment;
    std::string lastPathComponent, pathExtension;
};

TEST(URLTest, ComponentsOfWellFormedText)
{
    // clang-format off
    const ComponentsCase cases[] = {
        {"http://us%40er:pa%20ss@Example.COM:8080/a/b%20c/d.html?x=1&y=%20#frag", "http", "us@er", "pa ss",
         "Example.COM", 8080, "/a/b c/d.html", "x=1&y=%20", "frag", "d.html", "html"},
        {"http://[2001:db8::1]:443/x/", "http", {}, {}, "2001:db8::1", 443, "/x", {}, {}, "x", ""},
        {"https://example.com", "https", {}, {}, "example.com", {}, "", {}, {}, "", ""},
        {"https://example.com/?#", "https", {}, {}, "example.com", {}, "/", "", "", "/", ""},
        {"http://host:/", "http", {}, {}, "host", {}, "/", {}, {}, "/", ""},
        {"http:/host/list.json?page=2", "http", {}, {}, {}, {}, "/host/list.json", "page=2", {}, "list.json",
         "json"},
        {"gmsg://x/log?string=a%20b", "gmsg", {}, {}, "x", {}, "/log", "string=a%20b", {}, "log", ""},
        {"file:///tmp/a%20b/.hidden", "file", {}, {}, {}, {}, "/tmp/a b/.hidden", {}, {}, ".hidden", ""},
        {"http://a/b/c.tar.gz;type=x?q", "http", {}, {}, "a", {}, "/b/c.tar.gz", "q", {}, "c.tar.gz", "gz"},
        {"mailto:someone@example.com", "mailto", {}, {}, {}, {}, "", {}, {}, "", ""},
        {"relative/path.txt#top", {}, {}, {}, {}, {}, "relative/path.txt", {}, "top", "path.txt", "txt"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<URL> url = URL::fromString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->lastPathComponent(), c.lastPathComponent);
        EXPECT_EQ(url->pathExtension(), c.pathExtension);
    }
}

// What a line a person reads shows of an address: never its user part.
TEST(URLTest, TheAddressWithoutItsUserPart)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://user:secret@127.0.0.1:8080/base?q#f", "http://127.0.0.1:8080/base?q#f"},
        {"https://us%40er:p@ss@host/", "https://host/"},
        {"http://user@host", "http://host"},
        {"http://host:80/a@b", "http://host:80/a@b"},
        {"not a URL://user:secret@host", "not a URL://user:secret@host"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(URL::stringWithoutUserInfo(text), shown) << text;
        if (std::optional<URL> url = URL::fromString(text)) {
            EXPECT_EQ(url->absoluteStringWithoutUserInfo(), shown) << text;
        }
    }
    std::optional<URL> base = URL::fromString("http://user:secret@host/a/");
    ASSERT_TRUE(base);
    std::optional<URL> relative = URL::fromString("b?x", *base);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->absoluteStringWithoutUserInfo(), "http://host/a/b?x");
}

TEST(URLTest, RawPartsAndPathComponents)
{
    URL url = *URL::fromString("http://a/b%2Fc/d%20e/;p=1?q");
    EXPECT_EQ(url.percentEncodedPath(), "/b%2Fc/d%20e/");
    EXPECT_EQ(url.parameterString(), "p=1");
    EXPECT_EQ(url.resourceSpecifier(), "//a/b%2Fc/d%20e/;p=1?q");
    EXPECT_EQ(URL::fromString("http://a/b/c/")->pathComponents(), (std::vector<std::string>{"/", "b", "c"}));
    EXPECT_EQ(URL::fromString("mailto:x@y")->resourceSpecifier(), "x@y");
}

TEST(URLTest, TextThePlatformRefusesGivesNothing)
{
    const char* invalid[] = {
        "",
        "http://a b/",
        "http://a/b c",
        "http://a/\"x\"",
        "http://a/<x>",
        "http://a/{x}|y",
        "http://a/x\\y",
        "http://a/x^y`",
        "http://a/%zz",
        "http://a/100%",
        "http://a/b#c#d",
        "http://a/?q[]=1",
        "http://[::1/",
        "http://[::1]x/",
        "http://a:80x/",
        "http://a/\xD0\xBF",
        "http://a/\tb",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URL::fromString(text));
    }
}

TEST(URLTest, ResolvesRelativeReferencesAsTheRFCExamples)
{
    URL base = *URL::fromString("http://a/b/c/d;p?q");
    const std::pair<const char*, const char*> cases[] = {
        // Normal examples.
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // A few abnormal ones: too many "..", dots inside names.
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        std::optional<URL> url = URL::fromString(reference, base);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), expected);
        EXPECT_EQ(url->relativeString(), reference);
    }
}

TEST(URLTest, RelativeURLKeepsItsBaseAndComparesByAbsoluteText)
{
    URL base = *URL::fromString("http://Host.example/dir/page.html?x=1");
    URL image = *URL::fromString("../img/a%20b.png", base);
    EXPECT_EQ(image.absoluteString(), "http://Host.example/img/a%20b.png");
    ASSERT_NE(image.baseURL(), nullptr);
    EXPECT_EQ(image.baseURL()->absoluteString(), base.absoluteString());
    EXPECT_EQ(image.description(), "../img/a%20b.png -- http://Host.example/dir/page.html?x=1");
    EXPECT_EQ(image.host(), "Host.example");
    EXPECT_EQ(image.path(), "/img/a b.png");
    EXPECT_EQ(image.absoluteURL().baseURL(), nullptr);
    EXPECT_EQ(image, *URL::fromString("http://Host.example/img/a%20b.png"));
    EXPECT_NE(image, *URL::fromString("http://host.example/img/a%20b.png"));
    EXPECT_FALSE(URL::fromString("a b", base));
}

// Copies share their parts: a derived URL, an assignment and a move leave every other copy
// as it was, and the URL moved from stays whole.
TEST(URLTest, CopiesAndMovesLeaveEveryURLWhole)
{
    URL page = *URL::fromString("http://host.example/a/b.html?q=1#top");
    URL copy = page;
    URL derived = copy.URLByAppendingPathComponent("c");
    URL moved = std::move(copy);
    EXPECT_EQ(copy.absoluteString(), "http://host.example/a/b.html?q=1#top");
    EXPECT_EQ(copy.path(), "/a/b.html");
    EXPECT_EQ(moved, page);
    EXPECT_EQ(derived.absoluteString(), "http://host.example/a/b.html/c?q=1#top");
    moved = derived;
    EXPECT_EQ(moved, derived);
    EXPECT_EQ(page.absoluteString(), "http://host.example/a/b.html?q=1#top");
    EXPECT_EQ(page.fragment(), "top");
}

TEST(URLTest, FileURLsRoundTripTheirPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/plain.txt", "file:///tmp/plain.txt"},
        {"/tmp/a b/\xC3\xBC#1?;%.txt", "file:///tmp/a%20b/%C3%BC%231%3F%3B%25.txt"},
        {"/tmp/folder/", "file:///tmp/folder/"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        URL url = URL::fileURLWithPath(path);
        EXPECT_EQ(url.absoluteString(), expected);
        EXPECT_TRUE(url.isFileURL());
        EXPECT_FALSE(url.host());
        std::string back = path;
        if (back.size() > 1 && back.back() == '/')
            back.pop_back();
        EXPECT_EQ(url.path(), back);
    }
}

TEST(URLTest, FileURLOfAnExistingFolderEndsWithSlashAndRelativePathsStartAtTheCurrentFolder)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("url dir");
    EXPECT_EQ(URL::fileURLWithPath(dir).absoluteString().back(), '/');
    EXPECT_EQ(URL::fileURLWithPath(dir).path(), dir);
    EXPECT_EQ(URL::fileURLWithPath(dir + "/missing").absoluteString().back(), 'g');

    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    EXPECT_EQ(URL::fileURLWithPath("x.txt").path(), dir + "/x.txt");
    std::filesystem::current_path(previous);
}

TEST(URLTest, DerivedURLs)
{
    URL url = *URL::fromString("http://h/a/b?q=1#f");
    EXPECT_EQ(url.URLByAppendingPathComponent("c d").absoluteString(), "http://h/a/b/c%20d?q=1#f");
    EXPECT_EQ(url.URLByAppendingPathComponent("c", true).absoluteString(), "http://h/a/b/c/?q=1#f");
    EXPECT_EQ(URL::fromString("http://h")->URLByAppendingPathComponent("x").absoluteString(), "http://h/x");
    EXPECT_EQ(URL::fromString("http://h/a/")->URLByAppendingPathComponent("x").absoluteString(),
              "http://h/a/x");
    EXPECT_EQ(url.URLByDeletingLastPathComponent().absoluteString(), "http://h/a/?q=1#f");
    EXPECT_EQ(URL::fromString("http://h/a/b/")->URLByDeletingLastPathComponent().absoluteString(),
              "http://h/a/");
    // A path that names no folder (the file URL of a folder ends with "/").
    EXPECT_EQ(
        URL::fileURLWithPath("/nonexistent-kelmora/x").URLByAppendingPathExtension("zip").absoluteString(),
        "file:///nonexistent-kelmora/x.zip");
    EXPECT_EQ(URL::fromString("http://h/a/./b/../c?x")->standardizedURL().absoluteString(), "http://h/a/c?x");
}

} // namespace
