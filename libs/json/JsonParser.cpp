#include "libs/json/JsonParser.h"

#include "libs/json/JsonStreamParser.h"
#include "libs/json/JsonStreamParserAccumulator.h"
#include "libs/json/JsonStreamParserAdapter.h"
#include "libs/json/JsonTokeniser.h"

#include <algorithm>
#include <iterator>
#include <vector>

using Foundation::Value;

namespace {

// Builds the tree of a whole, well-formed document by recursive descent over the tokeniser's
// tokens, without the stream parser's states and events: the same tokens, strings and numbers,
// the same trees (arrays, and dictionaries whose repeated keys keep their first place and last
// value). It gives up, answering false, at anything it does not read as a well-formed document
// within the depth limit, so that the stream parser reads that document again from its start
// and answers it, with its exact error.
class DirectTreeBuilder {
public:
    explicit DirectTreeBuilder(uint32_t maxDepth) : m_maxDepth(std::min(maxDepth, kMaxRecursion)) {}

    bool build(std::string_view bytes, Value& tree)
    {
        JsonUTF8Stream& stream = m_tokeniser.stream();
        stream.lend(bytes);
        JsonTokenKind token = m_tokeniser.getToken(m_token);
        bool built = false;
        if (token == JsonTokenKind::ArrayStart)
            built = buildArray(tree);
        else if (token == JsonTokenKind::ObjectStart)
            built = buildObject(tree);
        if (!built)
            return false;
        // Only whitespace may follow the outer-most value.
        stream.skipWhitespace();
        return stream.index() == stream.length();
    }

private:
    // Deeper documents go to the stream parser, which needs no stack of its own per level.
    static constexpr uint32_t kMaxRecursion = 512;
    // The most members an object's list is made for before they are counted.
    static constexpr size_t kMaxMemberGuess = 64;

    // The value that begins with `token` into `value`.
    bool buildValue(JsonTokenKind token, Value& value)
    {
        switch (token) {
        case JsonTokenKind::String:
            value = Value(std::move(m_token.string));
            return true;
        case JsonTokenKind::Number:
            value = std::move(m_token.number);
            return true;
        case JsonTokenKind::True:
            value = Value(true);
            return true;
        case JsonTokenKind::False:
            value = Value(false);
            return true;
        case JsonTokenKind::Null:
            value = Value();
            return true;
        case JsonTokenKind::ArrayStart:
            return buildArray(value);
        case JsonTokenKind::ObjectStart:
            return buildObject(value);
        default:
            return false;
        }
    }

    // An array's elements gather on a stack shared by the open arrays and move into an array
    // of their exact count when it closes. Containers inside are built aside and moved in, as
    // their own elements may move the stack meanwhile.
    bool buildArray(Value& array)
    {
        if (m_depth >= m_maxDepth)
            return false;
        ++m_depth;
        const size_t first = m_elements.size();
        JsonTokenKind token = m_tokeniser.getToken(m_token);
        if (token != JsonTokenKind::ArrayEnd) {
            for (;;) {
                if (token == JsonTokenKind::ArrayStart || token == JsonTokenKind::ObjectStart) {
                    Value container;
                    if (!buildValue(token, container))
                        return false;
                    m_elements.push_back(std::move(container));
                } else if (!buildValue(token, m_elements.emplace_back())) {
                    return false;
                }
                token = m_tokeniser.getToken(m_token);
                if (token == JsonTokenKind::ArrayEnd)
                    break;
                if (token != JsonTokenKind::ValueSeparator)
                    return false;
                token = m_tokeniser.getToken(m_token);
            }
        }
        auto begin = m_elements.begin() + std::ptrdiff_t(first);
        array = Value(
            Foundation::Array(std::make_move_iterator(begin), std::make_move_iterator(m_elements.end())));
        m_elements.erase(begin, m_elements.end());
        --m_depth;
        return true;
    }

    // An object's members go straight into a list made at the member count of the object that
    // closed last at its depth (the objects of a document mostly come in runs of one shape);
    // the dictionary takes the list over when that was right, a copy at the exact count
    // otherwise. Values are built in place: the containers inside gather theirs elsewhere.
    bool buildObject(Value& object)
    {
        if (m_depth >= m_maxDepth)
            return false;
        const size_t level = m_depth++;
        if (level >= m_memberGuesses.size())
            m_memberGuesses.resize(level + 1, 0);
        std::vector<Foundation::Dictionary::Entry> members;
        members.reserve(std::min(m_memberGuesses[level], kMaxMemberGuess));
        JsonTokenKind token = m_tokeniser.getToken(m_token);
        if (token != JsonTokenKind::ObjectEnd) {
            for (;;) {
                if (token != JsonTokenKind::String)
                    return false;
                Foundation::Dictionary::Entry& member = members.emplace_back();
                member.first = std::move(m_token.string);
                if (m_tokeniser.getToken(m_token) != JsonTokenKind::KeyValueSeparator)
                    return false;
                if (!buildValue(m_tokeniser.getToken(m_token), member.second))
                    return false;
                token = m_tokeniser.getToken(m_token);
                if (token == JsonTokenKind::ObjectEnd)
                    break;
                if (token != JsonTokenKind::ValueSeparator)
                    return false;
                token = m_tokeniser.getToken(m_token);
            }
        }
        m_memberGuesses[level] = members.size();
        if (members.size() != members.capacity())
            members.shrink_to_fit();
        object = Value(Foundation::Dictionary(std::move(members)));
        --m_depth;
        return true;
    }

    JsonTokeniser m_tokeniser;
    JsonTokenValue m_token;
    std::vector<Value> m_elements;
    std::vector<size_t> m_memberGuesses;
    uint32_t m_depth = 0;
    const uint32_t m_maxDepth;
};

} // namespace

Value JsonParser::objectWithData(const Foundation::Data* data)
{
    if (!data) {
        m_error = "Input was 'nil'";
        return {};
    }
    return objectWithBytes(data->view());
}

Value JsonParser::objectWithString(std::optional<std::string_view> text)
{
    if (!text) {
        m_error = "Input was 'nil'";
        return {};
    }
    return objectWithBytes(*text);
}

Value JsonParser::objectWithString(std::optional<std::string_view> text, Foundation::ErrorPtr* error)
{
    Value result = objectWithString(text);
    if (result.isNull() && error)
        *error = Foundation::Error::withDescription(JsonParserErrorDomain, 0, m_error);
    return result;
}

Value JsonParser::objectWithBytes(std::string_view bytes)
{
    // A well-formed document is built directly; any other is read by the stream parser, which
    // answers it as it answers a document given in pieces.
    {
        DirectTreeBuilder builder(m_maxDepth);
        Value tree;
        if (builder.build(bytes, tree))
            return tree;
    }
    return streamTree(bytes, m_maxDepth, m_error);
}

Value JsonParser::streamTree(std::string_view bytes, uint32_t maxDepth, std::string& error)
{
    auto accumulator = std::make_shared<JsonStreamParserAccumulator>();
    auto adapter = std::make_shared<JsonStreamParserAdapter>();
    adapter->setDelegate(accumulator);
    JsonStreamParser parser;
    parser.setMaxDepth(maxDepth);
    parser.setDelegate(adapter);

    switch (parser.parse(bytes)) {
    case JsonStreamParserStatus::Complete:
        return accumulator->value();
    case JsonStreamParserStatus::WaitingForData:
        error = "Unexpected end of input";
        return {};
    case JsonStreamParserStatus::Error:
        break;
    }
    error = parser.error();
    return {};
}
