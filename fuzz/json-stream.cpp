// The incremental JSON parser: a document handed over in pieces, split anywhere, must give the
// same events, the same values (through the adapter, with multiple documents and skipped
// levels as the first byte chooses) and the same outcome as the document handed over whole.
#include "fuzz/FuzzSupport.h"

#include "libs/json/JsonStreamParser.h"
#include "libs/json/JsonStreamParserAdapter.h"
#include "libs/json/JsonStreamParserAdapterDelegate.h"
#include "libs/json/JsonStreamParserDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Foundation::Value;

namespace {

// Every event as a line of text.
class EventLog : public JsonStreamParserDelegate {
public:
    void parserFoundObjectStart(JsonStreamParser&) override { text += "{\n"; }
    void parserFoundObjectKey(JsonStreamParser&, std::string&& key) override { text += "k " + key + "\n"; }
    void parserFoundObjectEnd(JsonStreamParser&) override { text += "}\n"; }
    void parserFoundArrayStart(JsonStreamParser&) override { text += "[\n"; }
    void parserFoundArrayEnd(JsonStreamParser&) override { text += "]\n"; }
    void parserFoundBoolean(JsonStreamParser&, bool value) override { text += value ? "true\n" : "false\n"; }
    void parserFoundNull(JsonStreamParser&) override { text += "null\n"; }
    void parserFoundNumber(JsonStreamParser&, Value&& number) override
    {
        text += std::string("n ") + number.objCType() + " " + number.description() + "\n";
    }
    void parserFoundString(JsonStreamParser&, std::string&& string) override { text += "s " + string + "\n"; }

    std::string text;
};

class ValueLog : public JsonStreamParserAdapterDelegate {
public:
    void parserFoundArray(JsonStreamParser&, Value array) override { values.push_back(std::move(array)); }
    void parserFoundObject(JsonStreamParser&, Value object) override { values.push_back(std::move(object)); }

    std::vector<Value> values;
};

struct Options {
    bool multipleDocuments;
    uint32_t levelsToSkip;
    uint32_t seed;
};

// The lengths of the pieces, from a small generator so that one byte of input chooses them.
std::vector<std::string_view> split(std::string_view text, uint32_t seed)
{
    std::vector<std::string_view> pieces;
    uint32_t state = seed * 2654435761u + 1;
    while (!text.empty()) {
        state = state * 1103515245u + 12345u;
        size_t length = std::min<size_t>(text.size(), (state >> 16) % 9);
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

struct Outcome {
    JsonStreamParserStatus status = JsonStreamParserStatus::WaitingForData;
    std::string error;
};

template <class Delegate>
Outcome parse(const std::vector<std::string_view>& pieces, const Options& options,
              const std::shared_ptr<Delegate>& delegate)
{
    JsonStreamParser parser;
    parser.setSupportMultipleDocuments(options.multipleDocuments);
    parser.setDelegate(delegate);
    Outcome outcome;
    for (std::string_view piece : pieces) {
        outcome.status = parser.parse(piece);
        if (outcome.status == JsonStreamParserStatus::Error)
            break;
    }
    outcome.error = parser.error();
    return outcome;
}

void expectSameOutcome(const Outcome& whole, const Outcome& pieces)
{
    if (whole.status != pieces.status || whole.error != pieces.error)
        Fuzz::fail("pieces end otherwise than the whole document",
                   "whole: " + std::to_string(int(whole.status)) + " " + whole.error +
                       "\npieces: " + std::to_string(int(pieces.status)) + " " + pieces.error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Options options{(data[0] & 1) != 0, uint32_t(data[0] >> 1) & 3, uint32_t(data[0] >> 3)};
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string_view> whole{text};
    const std::vector<std::string_view> pieces = split(text, options.seed);

    auto wholeEvents = std::make_shared<EventLog>();
    auto pieceEvents = std::make_shared<EventLog>();
    Outcome wholeOutcome = parse(whole, options, wholeEvents);
    expectSameOutcome(wholeOutcome, parse(pieces, options, pieceEvents));
    if (wholeEvents->text != pieceEvents->text)
        Fuzz::fail("pieces give other events",
                   "whole:\n" + wholeEvents->text + "pieces:\n" + pieceEvents->text);

    auto wholeValues = std::make_shared<ValueLog>();
    auto pieceValues = std::make_shared<ValueLog>();
    auto adapterFor = [&](const std::shared_ptr<ValueLog>& values) {
        auto adapter = std::make_shared<JsonStreamParserAdapter>();
        adapter->setLevelsToSkip(options.levelsToSkip);
        adapter->setDelegate(values);
        return adapter;
    };
    expectSameOutcome(wholeOutcome, parse(whole, options, adapterFor(wholeValues)));
    expectSameOutcome(wholeOutcome, parse(pieces, options, adapterFor(pieceValues)));
    if (wholeValues->values.size() != pieceValues->values.size())
        Fuzz::fail("pieces give another number of values");
    for (size_t i = 0; i < wholeValues->values.size(); ++i)
        Fuzz::expectSameValue(wholeValues->values[i], pieceValues->values[i], Fuzz::Numbers::KeepKind,
                              "pieces give another value");
    return 0;
}
