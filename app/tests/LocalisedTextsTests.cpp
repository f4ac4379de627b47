// Every text the code asks the localisation for has an entry in both tables of the bundle, and
// the Russian one is written in Russian: the source tree is read for every call of the
// localisation functions, in whatever spelling (qualified, through a bundle, split over lines,
// with concatenated literals), and a call whose key is not a literal the check can read fails it,
// so a new way of passing keys cannot slip past unseen.
#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/foundation/StringsFile.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The functions that look a text up in the bundle's tables.
const std::set<std::string> kLocalisationFunctions = {"localizedString"};
// The code above the platform layer: what shows texts to the user.
const char* const kSourceFolders[] = {"app", "libs", "toolkit", "screens", "sdk", "tools", "demo"};
const char* const kLocalisations[] = {"ru", "en"};

struct Token {
    enum Kind { Identifier, String, Punctuation, Other } kind;
    std::string text; // the identifier, the decoded literal or the punctuation character
    int line;
    bool readable = true; // a literal whose escapes were all understood
};

// The C++ source as tokens, comments dropped and string literals decoded (escapes, raw strings,
// encoding prefixes); character literals and numbers become Other.
class Lexer {
public:
    explicit Lexer(const std::string& text) : m_text(text) {}

    std::vector<Token> tokens()
    {
        std::vector<Token> out;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (std::isspace(uint8_t(c))) {
                ++m_pos;
            } else if (startsWith("//")) {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (startsWith("/*")) {
                size_t end = m_text.find("*/", m_pos + 2);
                end = end == std::string::npos ? m_text.size() : end + 2;
                m_line += int(std::count(m_text.begin() + long(m_pos), m_text.begin() + long(end), '\n'));
                m_pos = end;
            } else if (std::isalpha(uint8_t(c)) || c == '_') {
                size_t start = m_pos;
                while (m_pos < m_text.size() &&
                       (std::isalnum(uint8_t(m_text[m_pos])) || m_text[m_pos] == '_'))
                    ++m_pos;
                std::string word = m_text.substr(start, m_pos - start);
                bool prefix = word == "u8" || word == "u" || word == "U" || word == "L";
                bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
                if ((prefix || rawPrefix) && m_pos < m_text.size() && m_text[m_pos] == '"')
                    out.push_back(rawPrefix ? rawString() : string());
                else if (prefix && m_pos < m_text.size() && m_text[m_pos] == '\'')
                    out.push_back(character());
                else
                    out.push_back({Token::Identifier, word, m_line});
            } else if (c == '"') {
                out.push_back(string());
            } else if (c == '\'') {
                out.push_back(character());
            } else if (std::isdigit(uint8_t(c))) {
                while (m_pos < m_text.size() && (std::isalnum(uint8_t(m_text[m_pos])) ||
                                                 m_text[m_pos] == '.' || m_text[m_pos] == '\''))
                    ++m_pos;
                out.push_back({Token::Other, "", m_line});
            } else {
                out.push_back({Token::Punctuation, std::string(1, c), m_line});
                ++m_pos;
            }
        }
        return out;
    }

private:
    bool startsWith(std::string_view s) const { return m_text.compare(m_pos, s.size(), s) == 0; }

    Token string()
    {
        Token token{Token::String, "", m_line};
        ++m_pos; // the opening quote
        while (m_pos < m_text.size() && m_text[m_pos] != '"' && m_text[m_pos] != '\n') {
            char c = m_text[m_pos++];
            if (c != '\\') {
                token.text += c;
                continue;
            }
            if (m_pos >= m_text.size())
                break;
            char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                token.text += '\n';
                break;
            case 't':
                token.text += '\t';
                break;
            case 'r':
                token.text += '\r';
                break;
            case '\\':
            case '"':
            case '\'':
            case '?':
                token.text += e;
                break;
            case 'u':
            case 'U': {
                size_t digits = e == 'u' ? 4 : 8;
                char32_t code = 0;
                for (size_t i = 0; i < digits && m_pos < m_text.size(); ++i)
                    code = code * 16 + char32_t(std::max(0, Foundation::hexDigitValue(m_text[m_pos++])));
                std::u16string units;
                if (code > 0xFFFF)
                    units = {char16_t(0xD800 + ((code - 0x10000) >> 10)), char16_t(0xDC00 + (code & 0x3FF))};
                else
                    units = {char16_t(code)};
                token.text += Foundation::fromUTF16(units);
                break;
            }
            default:
                // Octal, hexadecimal and the rarer escapes: not a key anyone would write.
                token.readable = false;
            }
        }
        ++m_pos; // the closing quote
        return token;
    }

    Token rawString()
    {
        Token token{Token::String, "", m_line};
        size_t open = m_text.find('(', m_pos);
        std::string delimiter = ")" + m_text.substr(m_pos + 1, open - m_pos - 1) + "\"";
        size_t close = m_text.find(delimiter, open);
        close = close == std::string::npos ? m_text.size() : close;
        token.text = m_text.substr(open + 1, close - open - 1);
        m_line += int(std::count(token.text.begin(), token.text.end(), '\n'));
        m_pos = std::min(m_text.size(), close + delimiter.size());
        return token;
    }

    Token character()
    {
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\'') {
            m_pos += m_text[m_pos] == '\\' ? 2 : 1;
        }
        ++m_pos;
        return {Token::Other, "", m_line};
    }

    const std::string& m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

struct LocalisationCall {
    std::string place;              // "file:line"
    std::optional<std::string> key; // nothing when the key is not a literal the check can read
    std::string table;              // "Localizable" unless a literal third argument names another
};

// A call's arguments as token lists, split at the commas of its own level.
std::vector<std::vector<Token>> arguments(const std::vector<Token>& tokens, size_t open)
{
    std::vector<std::vector<Token>> list(1);
    int depth = 0;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Punctuation) {
            if (t.text == "(" || t.text == "[" || t.text == "{")
                ++depth;
            else if (t.text == ")" || t.text == "]" || t.text == "}") {
                if (depth-- == 0)
                    break;
            } else if (t.text == "," && depth == 0) {
                list.emplace_back();
                continue;
            }
        }
        list.back().push_back(t);
    }
    return list;
}

// The text of an argument made of string literals only (adjacent literals joined).
std::optional<std::string> literal(const std::vector<Token>& argument)
{
    if (argument.empty())
        return std::nullopt;
    std::string text;
    for (const Token& t : argument) {
        if (t.kind != Token::String || !t.readable)
            return std::nullopt;
        text += t.text;
    }
    return text;
}

std::vector<LocalisationCall> localisationCalls(const std::string& source, const std::string& file)
{
    std::vector<LocalisationCall> calls;
    std::vector<Token> tokens = Lexer(source).tokens();
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Identifier || !kLocalisationFunctions.count(tokens[i].text) ||
            tokens[i + 1].text != "(")
            continue;
        auto args = arguments(tokens, i + 1);
        LocalisationCall call{file + ":" + std::to_string(tokens[i].line), literal(args[0]), "Localizable"};
        if (args.size() >= 3) {
            std::optional<std::string> table = literal(args[2]);
            if (!table)
                call.key.reset(); // a table the check cannot name
            else if (!table->empty())
                call.table = *table;
        }
        calls.push_back(call);
    }
    return calls;
}

std::string readFile(const fs::path& path)
{
    std::optional<Foundation::Data> bytes = Foundation::Data::contentsOfFile(path.string());
    return bytes ? bytes->toString() : std::string();
}

// Every localisation call of the code (tests aside: they pass keys of their own fixtures).
std::vector<LocalisationCall> localisationCallsOfTheCode()
{
    fs::path root = Testing::TestEnvironment::sourceDir();
    std::vector<LocalisationCall> calls;
    for (const char* folder : kSourceFolders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            std::string extension = it->path().extension().string();
            if (extension != ".cpp" && extension != ".h")
                continue;
            auto found = localisationCalls(readFile(it->path()), fs::relative(it->path(), root).string());
            calls.insert(calls.end(), found.begin(), found.end());
        }
    }
    return calls;
}

std::optional<Foundation::Dictionary> table(const std::string& localisation, const std::string& name,
                                            std::string* error)
{
    fs::path path = fs::path(Testing::TestEnvironment::sourceDir()) / "resources" /
                    (localisation + ".lproj") / (name + ".strings");
    std::optional<Foundation::Data> bytes = Foundation::Data::contentsOfFile(path.string());
    if (!bytes) {
        *error = path.string() + " is missing";
        return std::nullopt;
    }
    return Foundation::StringsFile::parse(*bytes, error);
}

bool hasCyrillic(const std::string& text)
{
    for (char16_t unit : Foundation::toUTF16(text))
        if (unit >= 0x0400 && unit <= 0x04FF)
            return true;
    return false;
}

TEST(LocalisedTextsTest, TheCheckSeesEveryWayOfCallingTheLocalisation)
{
    struct Case {
        const char* source;
        std::optional<std::string> key;
        std::string table;
    };
    const Case cases[] = {
        {"alert(Foundation::localizedString(\"Free space\"), \"OK\");", "Free space", "Localizable"},
        {"bundle->localizedString(\"ErrorMessage\", \"\", \"\")", "ErrorMessage", "Localizable"},
        {"Bundle::mainBundle()->localizedString(\n    \"Error!\\nFile cannot be \"\n    \"saved!\", \"\")",
         "Error!\nFile cannot be saved!", "Localizable"},
        {"localizedString /* the key */ (u8\"\\u0421\\u0435\\u0440\\u0438\\u044f\")", "Серия", "Localizable"},
        {"localizedString(R\"(say \"hi\")\", \"\", \"Other\")", "say \"hi\"", "Other"},
        {"localizedString(key)", std::nullopt, "Localizable"},
        {"localizedString(\"A\" + suffix)", std::nullopt, "Localizable"},
        {"localizedString(\"Key\", \"\", tableName)", std::nullopt, "Localizable"},
    };
    for (const Case& c : cases) {
        auto calls = localisationCalls(std::string("x = ") + c.source + "; // localizedString(\"no\")", "f");
        ASSERT_EQ(calls.size(), 1u) << c.source;
        EXPECT_EQ(calls[0].key, c.key) << c.source;
        EXPECT_EQ(calls[0].table, c.table) << c.source;
    }
    // Comments, other strings and look-alike names are no calls.
    EXPECT_TRUE(
        localisationCalls("/* localizedString(\"a\") */ s = \"localizedString(\\\"b\\\")\";\n"
                          "e->localizedDescription(); HTTPURLResponse::localizedStringForStatusCode(4);",
                          "f")
            .empty());
}

TEST(LocalisedTextsTest, EveryKeyTheCodeUsesIsInBothTablesAndRussianInRussian)
{
    std::vector<LocalisationCall> calls = localisationCallsOfTheCode();
    std::set<std::string> keys;
    for (const LocalisationCall& call : calls) {
        EXPECT_TRUE(call.key)
            << call.place << ": a localisation call whose key or table is not a literal the check can read";
        if (call.key)
            keys.insert(*call.key);
    }
    // The check reads the tree it is meant to: texts of the start-up, the queue and the filters.
    for (const char* known : {"Келмора", "Cancel", "Episode in queue", "Episode", "A-Z"})
        EXPECT_TRUE(keys.count(known)) << known;

    for (const char* localisation : kLocalisations) {
        std::string error;
        std::optional<Foundation::Dictionary> texts = table(localisation, "Localizable", &error);
        ASSERT_TRUE(texts) << localisation << ": " << error;
        for (const LocalisationCall& call : calls) {
            if (!call.key)
                continue;
            std::optional<Foundation::Dictionary> named =
                call.table == "Localizable" ? texts : table(localisation, call.table, &error);
            ASSERT_TRUE(named) << call.place << ": " << error;
            const Foundation::Value* text = named->find(*call.key);
            EXPECT_TRUE(text && !text->stringValue().empty())
                << call.place << ": \"" << *call.key << "\" has no text in " << localisation << ".lproj/"
                << call.table << ".strings";
            if (text && std::string(localisation) == "ru") {
                EXPECT_TRUE(hasCyrillic(text->stringValue()))
                    << "\"" << *call.key << "\" reads \"" << text->stringValue() << "\" in Russian";
            }
        }
    }
}

TEST(LocalisedTextsTest, BothTablesHoldTheSameKeys)
{
    std::string error;
    std::optional<Foundation::Dictionary> ru = table("ru", "Localizable", &error);
    ASSERT_TRUE(ru) << error;
    std::optional<Foundation::Dictionary> en = table("en", "Localizable", &error);
    ASSERT_TRUE(en) << error;
    for (const auto& [key, value] : *ru)
        EXPECT_TRUE(en->find(key)) << "\"" << key << "\" is missing in en.lproj";
    for (const auto& [key, value] : *en)
        EXPECT_TRUE(ru->find(key)) << "\"" << key << "\" is missing in ru.lproj";
}

} // namespace
