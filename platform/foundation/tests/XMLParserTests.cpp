#include "platform/foundation/XMLParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Foundation;

namespace {

// Writes every event as one line: "<name k=v>", "'text'", "</name>", "error <code>".
class RecordingDelegate : public XMLParserDelegate {
public:
    std::vector<std::string> events;
    // Called after each event is written, with its line: lets a test act inside a callback.
    std::function<void(XMLParser&, const std::string&)> after;

    void didStartElement(XMLParser& parser, const std::string& elementName,
                         const Dictionary& attributes) override
    {
        std::string line = "<" + elementName;
        for (const auto& [name, value] : attributes)
            line += " " + name + "=" + value.string();
        record(parser, line + ">");
    }
    void didEndElement(XMLParser& parser, const std::string& elementName) override
    {
        record(parser, "</" + elementName + ">");
    }
    void foundCharacters(XMLParser& parser, const std::string& string) override
    {
        record(parser, "'" + string + "'");
    }
    void parseErrorOccurred(XMLParser& parser, const ErrorPtr& parseError) override
    {
        record(parser, "error " + std::to_string(parseError->code()));
    }

private:
    void record(XMLParser& parser, const std::string& line)
    {
        events.push_back(line);
        if (after)
            after(parser, line);
    }
};

struct Reading {
    bool parsed;
    std::vector<std::string> events;
    ErrorPtr error;
};

Reading read(const std::string& document, std::function<void(XMLParser&, const std::string&)> after = {})
{
    auto parser = std::make_shared<XMLParser>(Data::fromString(document));
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->after = std::move(after);
    parser->setDelegate(delegate);
    bool parsed = parser->parse();
    return {parsed, delegate->events, parser->parserError()};
}

using Events = std::vector<std::string>;

TEST(XMLParserTests, tellsElementsAttributesAndTextInDocumentOrder)
{
    Reading reading = read("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!-- a reply -->\n"
                           "<handShake status=\"OK\" b='2'>\n"
                           "<cid>a&amp;b=&#x41;&lt;<![CDATA[<raw>]]>\nc</cid><x/><cuid></cuid>"
                           "<?note ignored?></handShake>\n");
    EXPECT_TRUE(reading.parsed);
    EXPECT_EQ(reading.error, nullptr);
    EXPECT_EQ(reading.events, (Events{"<handShake status=OK b=2>", "'\n'", "<cid>", "'a&b=A<<raw>\nc'",
                                      "</cid>", "<x>", "</x>", "<cuid>", "</cuid>", "</handShake>"}));
}

TEST(XMLParserTests, malformedDocumentsFailOnceWithThePlatformsCode)
{
    struct Case {
        const char* document;
        int64_t code;
        Events eventsBefore;
    };
    const Case cases[] = {
        {"", XMLParserEmptyDocumentError, {}},
        {"  \n ", XMLParserEmptyDocumentError, {}},
        {"<a>text", XMLParserPrematureDocumentEndError, {"<a>"}},
        {"<a><b", XMLParserPrematureDocumentEndError, {"<a>"}},
        {"<a><b></a>", XMLParserTagNameMismatchError, {"<a>", "<b>"}},
        {"<a/><b/>", XMLParserExtraContentError, {"<a>", "</a>"}},
        {"<a x='1' x='2'/>", XMLParserAttributeRedefinedError, {}},
        {"<a>&unknown;</a>", XMLParserUndeclaredEntityError, {"<a>"}},
        {"<a>\xff</a>", XMLParserInvalidCharacterError, {"<a>"}},
        {"<?xml version='1.0' encoding='x-unheard-of'?><a/>", XMLParserUnknownEncodingError, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        Reading reading = read(c.document);
        EXPECT_FALSE(reading.parsed);
        ASSERT_NE(reading.error, nullptr);
        EXPECT_EQ(reading.error->domain(), "NSXMLParserErrorDomain");
        EXPECT_EQ(reading.error->code(), c.code);
        Events expected = c.eventsBefore;
        expected.push_back("error " + std::to_string(c.code));
        EXPECT_EQ(reading.events, expected);
    }
}

TEST(XMLParserTests, anErrorNamesItsLineAndColumn)
{
    auto parser = std::make_shared<XMLParser>(Data::fromString("<a>\n  <b></c>\n</a>"));
    EXPECT_FALSE(parser->parse());
    ASSERT_NE(parser->parserError(), nullptr);
    const Dictionary& userInfo = parser->parserError()->userInfo();
    EXPECT_EQ(userInfo[XMLParserErrorLineNumberKey].longLongValue(), 2);
    EXPECT_EQ(userInfo[XMLParserErrorColumnKey].longLongValue(), 8);
    EXPECT_EQ(userInfo[XMLParserErrorMessageKey].string(), "mismatched tag");
    EXPECT_EQ(parser->lineNumber(), 2);
    EXPECT_EQ(parser->columnNumber(), 8);
}

// No entity is ever expanded nor fetched: the document type declaration that would declare
// one is refused before anything of it is read.
TEST(XMLParserTests, documentTypeDeclarationsAreRefusedSoNoEntityExpands)
{
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        laughs += " <!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&lol" + (level > 1 ? std::to_string(level - 1) : std::string()) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<lolz a=\"&lol9;\">&lol9;</lolz>";
    const std::string documents[] = {
        laughs,
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>x</a>",
        "<!DOCTYPE a><a>x</a>",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        Reading reading = read(document);
        EXPECT_FALSE(reading.parsed);
        EXPECT_EQ(reading.events, Events{"error 1"});
    }
}

TEST(XMLParserTests, anAbortFromAnyCallbackStopsEveryLaterEvent)
{
    const std::string document = "<a><b/>text<c>more</c></a>";
    struct Case {
        const char* abortAt;
        Events events;
    };
    // Aborting at an empty element's start also drops its end, which expat still reports.
    const Case cases[] = {
        {"<a>", {"<a>"}},
        {"<b>", {"<a>", "<b>"}},
        {"</b>", {"<a>", "<b>", "</b>"}},
        {"'text'", {"<a>", "<b>", "</b>", "'text'"}},
        {"</c>", {"<a>", "<b>", "</b>", "'text'", "<c>", "'more'", "</c>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abortAt);
        Reading reading = read(document, [&](XMLParser& parser, const std::string& line) {
            if (line == c.abortAt) {
                parser.abortParsing();
                parser.abortParsing();
            }
        });
        EXPECT_FALSE(reading.parsed);
        ASSERT_NE(reading.error, nullptr);
        EXPECT_EQ(reading.error->code(), XMLParserDelegateAbortedParseError);
        Events expected = c.events;
        expected.push_back("error 512");
        EXPECT_EQ(reading.events, expected);
    }
}

TEST(XMLParserTests, aParserReadsOnce)
{
    auto parser = std::make_shared<XMLParser>(Data::fromString("<a/>"));
    auto delegate = std::make_shared<RecordingDelegate>();
    parser->setDelegate(delegate);
    parser->abortParsing(); // outside a reading: nothing
    EXPECT_TRUE(parser->parse());
    EXPECT_FALSE(parser->parse());
    EXPECT_EQ(delegate->events, (Events{"<a>", "</a>"}));
}

TEST(XMLParserTests, aReadingGoesOnWhenItsDelegateDropsTheParser)
{
    auto parser = std::make_shared<XMLParser>(Data::fromString("<a><b/></a>"));
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->after = [&](XMLParser&, const std::string& line) {
        if (line == "<b>")
            parser.reset();
    };
    parser->setDelegate(delegate);
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(parser, nullptr);
    EXPECT_EQ(delegate->events, (Events{"<a>", "<b>", "</b>", "</a>"}));
}

} // namespace
