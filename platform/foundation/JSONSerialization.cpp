#include "platform/foundation/JSONSerialization.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Foundation {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr int64_t JSONErrorCode = 3840;
// Deeper documents are refused both ways: nothing the system reads or writes nests this far,
// and values are released recursively.
constexpr int MaxDepth = 512;

ErrorPtr jsonError(const std::string& reason)
{
    return Error::withDescription(CocoaErrorDomain, JSONErrorCode, reason);
}

bool isValidLeaf(const Value& value, int depth);

bool isValidContainer(const Value& value, int depth)
{
    if (depth > MaxDepth)
        return false;
    if (value.isArray()) {
        for (const Value& element : value.array())
            if (!isValidLeaf(element, depth + 1))
                return false;
        return true;
    }
    if (value.isDictionary()) {
        for (const auto& [key, element] : value.dictionary())
            if (!isValidLeaf(element, depth + 1))
                return false;
        return true;
    }
    return false;
}

bool isValidLeaf(const Value& value, int depth)
{
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::String:
        return true;
    case Value::Type::Real:
        return std::isfinite(value.doubleValue());
    case Value::Type::Decimal:
        return !value.decimalValue().isNaN();
    case Value::Type::Array:
    case Value::Type::Dictionary:
        return isValidContainer(value, depth);
    default:
        return false;
    }
}

// A 32-bit float is written with the digits that name it (0.0015, not 0.001500000013...).
double shortestDouble(float value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = 0;
    return std::strtod(text, nullptr);
}

// Writes JSON text in the layout of the platform's serialiser: compact, or (indent > 0)
// one element per line indented by `indent` spaces per level with ": " after keys. Texts
// and binary reals are formatted by nlohmann (escapes, shortest round-trip digits);
// decimals are written with their own digits, so none is lost.
class Writer {
public:
    explicit Writer(int indent) : m_indent(indent) {}

    void write(const Value& value, int level)
    {
        switch (value.type()) {
        case Value::Type::Bool:
            m_out += value.boolValue() ? "true" : "false";
            return;
        case Value::Type::Integer:
            if (value.isUnsignedInteger())
                m_out += std::to_string(value.unsignedLongLongValue());
            else
                m_out += std::to_string(value.longLongValue());
            return;
        case Value::Type::Real:
            m_out += OrderedJson(value.objCType() == 'f' ? shortestDouble(value.floatValue())
                                                         : value.doubleValue())
                         .dump();
            return;
        case Value::Type::Decimal:
            m_out += value.decimalValue().toString();
            return;
        case Value::Type::String:
            writeString(value.string());
            return;
        case Value::Type::Array:
            writeArray(value.array(), level);
            return;
        case Value::Type::Dictionary:
            writeDictionary(value.dictionary(), level);
            return;
        default:
            m_out += "null";
            return;
        }
    }

    std::string take() { return std::move(m_out); }

private:
    void writeString(const std::string& text)
    {
        // Raises nlohmann's type_error for text that is not UTF-8.
        m_out += OrderedJson(text).dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
    }

    void newline(int level)
    {
        if (m_indent <= 0)
            return;
        m_out += '\n';
        m_out.append(size_t(m_indent) * size_t(level), ' ');
    }

    void writeArray(const Array& items, int level)
    {
        if (items.empty()) {
            m_out += "[]";
            return;
        }
        m_out += '[';
        bool first = true;
        for (const Value& element : items) {
            if (!first)
                m_out += ',';
            first = false;
            newline(level + 1);
            write(element, level + 1);
        }
        newline(level);
        m_out += ']';
    }

    void writeDictionary(const Dictionary& members, int level)
    {
        if (members.empty()) {
            m_out += "{}";
            return;
        }
        m_out += '{';
        bool first = true;
        for (const auto& [key, element] : members) {
            if (!first)
                m_out += ',';
            first = false;
            newline(level + 1);
            writeString(key);
            m_out += m_indent > 0 ? ": " : ":";
            write(element, level + 1);
        }
        newline(level);
        m_out += '}';
    }

    int m_indent;
    std::string m_out;
};

// Builds a Value from nlohmann's parse events, keeping each number's own text where the
// reader asked for decimals, and refusing documents nested deeper than MaxDepth.
class ValueBuilder {
public:
    using number_integer_t = OrderedJson::number_integer_t;
    using number_unsigned_t = OrderedJson::number_unsigned_t;
    using number_float_t = OrderedJson::number_float_t;
    using string_t = OrderedJson::string_t;
    using binary_t = OrderedJson::binary_t;

    explicit ValueBuilder(bool decimals) : m_decimals(decimals) {}

    bool null() { return add(Value()); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(number_integer_t value)
    {
        return m_decimals ? add(Decimal(int64_t(value))) : add(int64_t(value));
    }
    bool number_unsigned(number_unsigned_t value)
    {
        if (m_decimals)
            return add(Decimal::fromUnsigned(value));
        if (value <= uint64_t(INT64_MAX))
            return add(int64_t(value));
        return add(Value::unsignedNumber(value));
    }
    bool number_float(number_float_t value, const string_t& text)
    {
        if (!m_decimals)
            return add(double(value));
        auto decimal = Decimal::fromString(text);
        if (!decimal || decimal->isNaN())
            return fail("The number " + text + " does not fit a decimal number.");
        return add(*decimal);
    }
    bool string(string_t& text) { return add(std::move(text)); }
    bool binary(binary_t&) { return fail("Binary values are not JSON."); }
    bool start_object(std::size_t) { return open(true); }
    bool key(string_t& text)
    {
        m_stack.back().key = std::move(text);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return fail("The data couldn't be read because it isn't in the correct format.");
    }

    const std::string& failure() const { return m_failure; }
    Value take() { return std::move(m_result); }

private:
    struct Frame {
        bool isObject = false;
        Array items;
        std::vector<Dictionary::Entry> entries;
        std::string key;
    };

    bool fail(std::string reason)
    {
        if (m_failure.empty())
            m_failure = std::move(reason);
        return false;
    }

    bool add(Value value)
    {
        if (m_stack.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& frame = m_stack.back();
        if (frame.isObject)
            frame.entries.emplace_back(std::move(frame.key), std::move(value));
        else
            frame.items.push_back(std::move(value));
        return true;
    }

    bool open(bool isObject)
    {
        if (m_stack.size() >= size_t(MaxDepth))
            return fail("The JSON text is nested too deeply.");
        m_stack.emplace_back();
        m_stack.back().isObject = isObject;
        return true;
    }

    bool close()
    {
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        if (frame.isObject)
            return add(Dictionary(std::move(frame.entries)));
        return add(std::move(frame.items));
    }

    bool m_decimals;
    std::vector<Frame> m_stack;
    Value m_result;
    std::string m_failure;
};

} // namespace

bool JSONSerialization::isValidJSONObject(const Value& object)
{
    return isValidContainer(object, 0);
}

std::optional<Data> JSONSerialization::dataWithJSONObject(const Value& object, unsigned options,
                                                          ErrorPtr* error)
{
    if (!isValidJSONObject(object)) {
        if (error)
            *error = jsonError("Invalid type in JSON write");
        return std::nullopt;
    }
    Writer writer((options & PrettyPrinted) ? 2 : 0);
    try {
        writer.write(object, 0);
    } catch (const nlohmann::json::exception& exception) {
        if (error)
            *error = jsonError(exception.what());
        return std::nullopt;
    }
    return Data::fromString(writer.take());
}

std::optional<Value> JSONSerialization::JSONObjectWithData(const Data& data, unsigned options,
                                                           ErrorPtr* error)
{
    ValueBuilder builder((options & DecimalNumbers) != 0);
    bool parsed = OrderedJson::sax_parse(data.view(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!parsed) {
        if (error)
            *error = jsonError(builder.failure().empty()
                                   ? "The data couldn't be read because it isn't in the correct format."
                                   : builder.failure());
        return std::nullopt;
    }
    Value result = builder.take();
    if (!(options & AllowFragments) && !result.isArray() && !result.isDictionary()) {
        if (error)
            *error = jsonError("JSON text did not start with array or object and option to allow fragments "
                               "not set.");
        return std::nullopt;
    }
    return result;
}

} // namespace Foundation
