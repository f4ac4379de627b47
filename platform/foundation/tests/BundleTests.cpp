#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/String.h"
#include "platform/foundation/StringsFile.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Foundation;

namespace {

void writeFile(const std::string& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(Data::fromString(bytes).writeToFile(path, false));
}

std::string utf16le(std::string_view utf8)
{
    std::string out = "\xFF\xFE";
    for (char16_t unit : toUTF16(utf8)) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
    return out;
}

// A bundle with a resource in the root and in both localisations, and tables in each.
std::string makeFixtureBundle()
{
    std::string root = Testing::TestEnvironment::makeTempDir("Fixture.app");
    Dictionary info{{"CFBundleIdentifier", Value("test.fixture")},
                    {"CFBundleDisplayName", Value("Fixture")},
                    {"CFBundleDevelopmentRegion", Value("en")}};
    EXPECT_TRUE(PropertyList::toData(Value(info), PropertyList::Format::XML)
                    ->writeToFile(root + "/Info.plist", false));
    writeFile(root + "/seed.sqlite", "root");
    writeFile(root + "/Storage.sqlite-shm", "shm");
    writeFile(root + "/ru.lproj/seed.sqlite", "ru");
    writeFile(root + "/ru.lproj/flag.png", "ru flag");
    writeFile(root + "/en.lproj/flag.png", "en flag");
    writeFile(root + "/nibs/Cell.json", "{}");
    writeFile(root + "/ru.lproj/Localizable.strings",
              utf16le("\"Cancel\" = \"Отмена\";\n\"Empty\" = \"\";\n"));
    writeFile(root + "/en.lproj/Localizable.strings",
              "\"Cancel\" = \"Cancel\";\n\"OnlyEnglish\" = \"English\";\n");
    writeFile(root + "/ru.lproj/InfoPlist.strings", "CFBundleDisplayName = \"Фикстура\";");
    writeFile(root + "/en.lproj/Other.strings", "\"Cancel\" = \"Dismiss\";");
    return root;
}

TEST(BundleTest, MainBundleIsTheResourcesFolderWithTheApplicationsInfo)
{
    auto bundle = Bundle::mainBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), Testing::TestEnvironment::sourceDir() + "/resources");
    EXPECT_EQ(bundle->bundleIdentifier(), "ru.kelmora.Kelmora");
    const Dictionary& info = bundle->infoDictionary();
    EXPECT_EQ(info["CFBundleName"].string(), "Kelmora");
    // The store's folder is named after one and the seed is installed under the other.
    EXPECT_EQ(info["CFBundleName"], info["CFBundleExecutable"]);
    EXPECT_EQ(info["CFBundleVersion"].string(), "1.0.0");
    EXPECT_EQ(info["CFBundleShortVersionString"].string(), "1.0");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleDisplayName").string(), "Келмора");

    Locale::setPreferredLanguages({"ru", "en"});
    EXPECT_EQ(localizedString("Cancel"), "Отмена");
    EXPECT_EQ(localizedString("Келмора"), "Келмора");
    Locale::setPreferredLanguages({"en"});
    EXPECT_EQ(localizedString("Келмора"), "Kelmora");
    EXPECT_EQ(localizedString("Queue"), "Queue");
}

TEST(BundleTest, MainBundleFollowsTheEnvironmentAndTheShell)
{
    std::string fixture = makeFixtureBundle();
    ::setenv("KELMORA_BUNDLE", fixture.c_str(), 1);
    EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "test.fixture");
    Bundle::setMainBundlePath(Testing::TestEnvironment::sourceDir() + "/resources/");
    EXPECT_EQ(Bundle::mainBundle()->bundleIdentifier(), "ru.kelmora.Kelmora");
    EXPECT_EQ(Bundle::mainBundle()->bundlePath(), Testing::TestEnvironment::sourceDir() + "/resources");
    EXPECT_EQ(Bundle::bundleWithPath(fixture + "/missing"), nullptr);
}

TEST(BundleTest, ResourcesAreFoundInTheRootThenInThePreferredLocalisations)
{
    auto bundle = Bundle::bundleWithPath(makeFixtureBundle());
    ASSERT_TRUE(bundle);
    std::string root = bundle->bundlePath();
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string>{"en", "ru"}));

    Locale::setPreferredLanguages({"ru-RU", "en"});
    EXPECT_EQ(bundle->preferredLocalizations(), (std::vector<std::string>{"ru", "en"}));
    EXPECT_EQ(bundle->pathForResource("seed", "sqlite"), root + "/seed.sqlite");
    EXPECT_EQ(bundle->pathForResource("seed", ".sqlite"), root + "/seed.sqlite");
    EXPECT_EQ(bundle->pathForResource("Storage.sqlite-shm", ""), root + "/Storage.sqlite-shm");
    EXPECT_EQ(bundle->pathForResource("flag", "png"), root + "/ru.lproj/flag.png");
    EXPECT_EQ(bundle->pathForResource("Cell", "json", "nibs"), root + "/nibs/Cell.json");
    EXPECT_EQ(bundle->URLForResource("flag", "png")->path(), root + "/ru.lproj/flag.png");
    EXPECT_EQ(bundle->pathsForResourcesOfType("png"),
              (std::vector<std::string>{root + "/ru.lproj/flag.png", root + "/en.lproj/flag.png"}));

    Locale::setPreferredLanguages({"de", "en_GB"});
    EXPECT_EQ(bundle->preferredLocalizations(), (std::vector<std::string>{"en"}));
    EXPECT_EQ(bundle->pathForResource("flag", "png"), root + "/en.lproj/flag.png");

    struct Outside {
        const char* name;
        const char* type;
        const char* directory;
    };
    for (auto [name, type, directory] :
         {Outside{"missing", "sqlite", ""}, Outside{"../Fixture.app/seed", "sqlite", ""},
          Outside{"seed", "sqlite", "../Fixture.app"}, Outside{"/etc/passwd", "", ""}})
        EXPECT_EQ(bundle->pathForResource(name, type, directory), std::nullopt)
            << name << " in " << directory;
}

TEST(BundleTest, TheMainBundleFindsTheDrawnImagesAfterItsOwnResources)
{
    std::string fixture = makeFixtureBundle();
    std::string images = Testing::TestEnvironment::makeTempDir("images");
    writeFile(images + "/Bage_Icon.png", "drawn");
    writeFile(images + "/Bage_Icon@2x.png", "drawn twice");
    writeFile(images + "/flag.png", "drawn flag");
    ::setenv("KELMORA_IMAGES", images.c_str(), 1);
    Bundle::setMainBundlePath(fixture);
    auto main = Bundle::mainBundle();
    Locale::setPreferredLanguages({"ru"});

    EXPECT_EQ(main->pathForResource("Bage_Icon", "png"), images + "/Bage_Icon.png");
    EXPECT_EQ(main->pathForResource("Bage_Icon@2x", "png"), images + "/Bage_Icon@2x.png");
    EXPECT_EQ(main->pathForResource("flag", "png"), fixture + "/ru.lproj/flag.png");
    EXPECT_EQ(main->pathsForResourcesOfType("png"),
              (std::vector<std::string>{fixture + "/ru.lproj/flag.png", fixture + "/en.lproj/flag.png",
                                        images + "/Bage_Icon.png", images + "/Bage_Icon@2x.png",
                                        images + "/flag.png"}));
    // Only the main bundle looks there.
    EXPECT_EQ(Bundle::bundleWithPath(fixture)->pathForResource("Bage_Icon", "png"), std::nullopt);
}

TEST(BundleTest, LocalizedStringsComeFromThePreferredTableWithThePlatformsFallbacks)
{
    auto bundle = Bundle::bundleWithPath(makeFixtureBundle());
    ASSERT_TRUE(bundle);
    Locale::setPreferredLanguages({"ru", "en"});
    EXPECT_EQ(bundle->localizedString("Cancel"), "Отмена");
    EXPECT_EQ(bundle->localizedString("Empty", "fallback"), "");
    // A key missing from the preferred table is not looked for in the other localisations.
    EXPECT_EQ(bundle->localizedString("OnlyEnglish"), "OnlyEnglish");
    EXPECT_EQ(bundle->localizedString("Missing", "Default"), "Default");
    EXPECT_EQ(bundle->localizedString("Missing", ""), "Missing");
    // A table only one localisation has is taken from there.
    EXPECT_EQ(bundle->localizedString("Cancel", "", "Other"), "Dismiss");
    EXPECT_EQ(bundle->localizedString("Cancel", "", "NoSuchTable"), "Cancel");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleDisplayName").string(), "Фикстура");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleIdentifier").string(), "test.fixture");

    // Tables are read once per localisation; a change of language picks the other table.
    writeFile(bundle->bundlePath() + "/ru.lproj/Localizable.strings", "\"Cancel\" = \"Changed\";");
    EXPECT_EQ(bundle->localizedString("Cancel"), "Отмена");
    Locale::setPreferredLanguages({"en"});
    EXPECT_EQ(bundle->localizedString("Cancel"), "Cancel");
    EXPECT_EQ(bundle->localizedString("OnlyEnglish"), "English");
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleDisplayName").string(), "Fixture");
}

struct StringsCase {
    const char* name;
    std::string bytes;
    std::optional<Dictionary> expected;
};

TEST(StringsFileTest, ParsesTheTablesFormatAndRefusesMalformedText)
{
    const StringsCase cases[] = {
        {"plain", "\"a\" = \"b\";", Dictionary{{"a", Value("b")}}},
        {"comments and spacing",
         "/* one\n two */ \"a\"=\"b\" ; // line\n// \"x\" = \"y\";\n\t\"c\"\n=\n\"d\";\n",
         Dictionary{{"a", Value("b")}, {"c", Value("d")}}},
        {"escapes", R"("k" = "q\"b\\s\nn\tt\101";)", Dictionary{{"k", Value("q\"b\\s\nn\ttA")}}},
        {"unicode escapes", R"("k" = "\U0416\u0436 \UD83D\UDE00 \UD800";)",
         Dictionary{{"k", Value("Жж 😀 \xEF\xBF\xBD")}}},
        {"bare words and key only", "Name = Value-1.2;\n\"Same\";",
         Dictionary{{"Name", Value("Value-1.2")}, {"Same", Value("Same")}}},
        {"later duplicate wins", "\"a\" = \"1\"; \"a\" = \"2\";", Dictionary{{"a", Value("2")}}},
        {"utf-8 with bom", "\xEF\xBB\xBF\"Я\" = \"ты\";", Dictionary{{"Я", Value("ты")}}},
        {"utf-16 little endian", utf16le("\"Я\" = \"ты\";"), Dictionary{{"Я", Value("ты")}}},
        {"utf-16 big endian", std::string("\xFE\xFF\0\"\0a\0\"\0=\0\"\x04\x2F\0\"\0;", 18),
         Dictionary{{"a", Value("Я")}}},
        {"empty", "", Dictionary{}},
        {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", std::nullopt},
        {"unterminated string", "\"a\" = \"b;", std::nullopt},
        {"unterminated comment", "\"a\" = \"b\"; /* never closed", std::nullopt},
        {"no value", "\"a\" = ;", std::nullopt},
        {"not text", "\"a\" = \"\xC3\x28\";", std::nullopt},
        {"odd utf-16", "\xFF\xFE\x22", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        auto table = StringsFile::parse(Data::fromString(c.bytes), &error);
        EXPECT_EQ(table, c.expected) << c.name;
        EXPECT_EQ(error.empty(), c.expected.has_value()) << c.name << ": " << error;
    }
    std::string error;
    StringsFile::parse(Data::fromString("\"a\" = \"b\";\n\n\"c\" \"d\";"), &error);
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

} // namespace
