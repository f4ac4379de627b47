// The platform's XML reader and the rich-media SDK's handshake reply read on it, on any bytes.
// A reply that is not read whole carries nothing: no ids, the adapters as they were. The
// reader reads each input twice. The first reading must be well formed as a stream of events:
// every end closes the element opened last, no two runs of text follow each other, a success
// closes every element it opened, and a failure is told once, last, with a code of its domain.
// The second reading aborts at an event chosen by the input: it must tell the first reading's
// events up to that one, then only the abort.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/XMLParser.h"
#include "sdk/cadrelle/CdHandshakeReply.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Foundation::Data;
using Foundation::Dictionary;
using Foundation::ErrorPtr;
using Foundation::XMLParser;

namespace {

class CheckingDelegate : public Foundation::XMLParserDelegate {
public:
    explicit CheckingDelegate(size_t abortAt) : m_abortAt(abortAt) {}

    std::vector<std::string> events;
    std::vector<std::string> open;
    ErrorPtr error;

    void didStartElement(XMLParser& parser, const std::string& elementName,
                         const Dictionary& attributes) override
    {
        if (elementName.empty())
            Fuzz::fail("an element without a name");
        std::string event = "<" + elementName;
        for (const auto& [name, value] : attributes) {
            if (name.empty() || !value.isString())
                Fuzz::fail("an attribute without a name or a text", name);
            event += " " + name + "=" + value.string();
        }
        open.push_back(elementName);
        record(parser, event + ">");
    }

    void didEndElement(XMLParser& parser, const std::string& elementName) override
    {
        if (open.empty() || open.back() != elementName)
            Fuzz::fail("an end that closes no open element", elementName);
        open.pop_back();
        record(parser, "</" + elementName + ">");
    }

    void foundCharacters(XMLParser& parser, const std::string& string) override
    {
        if (string.empty() || open.empty())
            Fuzz::fail("text that is empty or outside every element", string);
        if (!events.empty() && events.back().starts_with("'"))
            Fuzz::fail("two runs of text in a row", string);
        record(parser, "'" + string + "'");
    }

    void parseErrorOccurred(XMLParser& parser, const ErrorPtr& parseError) override
    {
        if (!parseError || parseError->domain() != Foundation::XMLParserErrorDomain ||
            parseError->code() <= 0)
            Fuzz::fail("an error of another domain, or none");
        record(parser, "error " + std::to_string(parseError->code()));
        error = parseError;
    }

private:
    void record(XMLParser& parser, std::string event)
    {
        if (error)
            Fuzz::fail("an event after the error", event);
        events.push_back(std::move(event));
        if (events.size() == m_abortAt)
            parser.abortParsing();
    }

    size_t m_abortAt;
};

struct Reading {
    bool parsed;
    std::shared_ptr<CheckingDelegate> delegate;
};

Reading read(const Data& document, size_t abortAt)
{
    auto parser = std::make_shared<XMLParser>(document);
    auto delegate = std::make_shared<CheckingDelegate>(abortAt);
    parser->setDelegate(delegate);
    bool parsed = parser->parse();
    if (parsed == bool(delegate->error) || parsed == bool(parser->parserError()))
        Fuzz::fail("the answer and the error disagree");
    if (parsed && !delegate->open.empty())
        Fuzz::fail("a success that left an element open", delegate->open.back());
    return {parsed, delegate};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Data document(data, size);
    const Dictionary adapters{{"iAd", Foundation::Value("true")}};
    CdHandshakeReply reply = CdHandshakeReply::read(document, adapters);
    if (!reply.ok && (reply.cid || reply.cuid || reply.adapters != adapters))
        Fuzz::fail("a reply not read whole carries something");
    if (reply.adapters.keys() != adapters.keys())
        Fuzz::fail("a reply changed the list of adapters");

    Reading whole = read(document, 0);
    const std::vector<std::string>& events = whole.delegate->events;
    size_t told = events.size() - (whole.parsed ? 0 : 1);
    if (told == 0)
        return 0;

    size_t abortAt = 1 + (size ? data[size - 1] : 0) % told;
    Reading aborted = read(document, abortAt);
    std::vector<std::string> expected(events.begin(), events.begin() + ptrdiff_t(abortAt));
    expected.push_back("error " + std::to_string(Foundation::XMLParserDelegateAbortedParseError));
    if (aborted.parsed || aborted.delegate->events != expected)
        Fuzz::fail("an aborted reading told other events than the whole one up to the abort",
                   std::to_string(abortAt));
    return 0;
}
