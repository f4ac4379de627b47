#include "libs/json/JsonStreamWriter.h"

#include "libs/json/JsonProxy.h"

#include "platform/foundation/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

using Foundation::Value;

namespace {

std::string encodeString(std::string_view string)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(string.size() + 2);
    out += '"';
    for (char ch : string) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case 0x08:
            out += "\\b";
            break;
        case 0x09:
            out += "\\t";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0C:
            out += "\\f";
            break;
        case 0x0D:
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// The most digits a number may have for the parser to read it back.
constexpr size_t kMaxNumberDigits = size_t(Foundation::Decimal::MaxDigits);

// How deep a value tree is written whatever maxDepth allows: writing a tree recurses once per
// level, and a tree from outside must not run the thread out of stack.
constexpr size_t kMaxValueNesting = 1024;

// A decimal as text the parser reads back as the same decimal: its plain digits ("0.5",
// "12345678901234567890123", "7.0" for a whole decimal that would otherwise read back as a
// 64-bit integer) unless those are longer than the exponent form or hold more digits than a
// number may have (1e38 has 39); otherwise the exponent form, whose digits are the mantissa's
// ("1e38", "1.5e-7", "1e3").
std::string decimalText(const Foundation::Decimal& decimal)
{
    if (decimal.isZero())
        return "0.0";
    std::string plain = decimal.toString();
    std::string digits;
    for (char c : plain)
        if (c >= '0' && c <= '9')
            digits += c;
    const size_t plainDigits = digits.size();
    if (decimal.exponent() >= 0)
        digits.resize(digits.size() - size_t(decimal.exponent()));
    else
        digits.erase(0, digits.find_first_not_of('0'));
    std::string scientific = decimal.isNegative() ? "-" : "";
    scientific += digits.front();
    if (digits.size() > 1)
        scientific.append(".").append(digits, 1);
    scientific.append("e").append(std::to_string(decimal.exponent() + int(digits.size()) - 1));

    const bool readsAsInteger = decimal.isInteger() &&
                                decimal >= Foundation::Decimal(std::numeric_limits<int64_t>::min()) &&
                                decimal <= Foundation::Decimal(std::numeric_limits<int64_t>::max());
    if (readsAsInteger)
        plain += ".0";
    if (plainDigits <= kMaxNumberDigits && plain.size() <= scientific.size())
        return plain;
    return scientific;
}

// The class name a value of a type JSON cannot hold is reported with.
std::string classNameOf(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Data:
        return "NSData";
    case Value::Type::Date:
        return "NSDate";
    case Value::Type::Object:
        return std::string(value.object()->className());
    default:
        return "NSObject";
    }
}

} // namespace

JsonStreamWriter::JsonStreamWriter() : m_state(&JsonStreamWriterStateStart::sharedInstance())
{
    m_cache.reserve(32);
    m_stateStack.reserve(m_maxDepth);
}

void JsonStreamWriter::appendBytes(const void* bytes, size_t length)
{
    if (auto delegate = m_delegate.lock())
        delegate->writerAppendBytes(*this, bytes, length);
}

bool JsonStreamWriter::canWriteValue()
{
    return !m_state->isInvalidState(*this) && !m_state->expectingKey(*this);
}

void JsonStreamWriter::beginValue()
{
    m_state->appendSeparator(*this);
    if (m_humanReadable)
        m_state->appendWhitespace(*this);
}

bool JsonStreamWriter::open(const JsonStreamWriterState& inner, char bracket)
{
    if (!canWriteValue())
        return false;
    m_state->appendSeparator(*this);
    if (m_humanReadable && !m_stateStack.empty())
        m_state->appendWhitespace(*this);
    m_stateStack.push_back(m_state);
    m_state = &inner;
    if (m_maxDepth && m_stateStack.size() > m_maxDepth) {
        m_error = "Nested too deep";
        return false;
    }
    appendBytes(&bracket, 1);
    return true;
}

bool JsonStreamWriter::close(char bracket)
{
    if (m_state->refusesClose(*this, bracket))
        return false;
    const JsonStreamWriterState* inner = m_state;
    m_state = m_stateStack.back();
    m_stateStack.pop_back();
    if (m_humanReadable)
        inner->appendWhitespace(*this);
    appendBytes(&bracket, 1);
    m_state->transitionState(*this);
    return true;
}

bool JsonStreamWriter::writeObjectOpen()
{
    return open(JsonStreamWriterStateObjectStart::sharedInstance(), '{');
}

bool JsonStreamWriter::writeObjectClose()
{
    if (m_state->isInvalidState(*this))
        return false;
    return close('}');
}

bool JsonStreamWriter::writeArrayOpen()
{
    return open(JsonStreamWriterStateArrayStart::sharedInstance(), '[');
}

bool JsonStreamWriter::writeArrayClose()
{
    if (!canWriteValue())
        return false;
    return close(']');
}

bool JsonStreamWriter::refuseDeepValue()
{
    if (m_stateStack.size() < kMaxValueNesting)
        return false;
    m_error = "Nested too deep";
    return true;
}

bool JsonStreamWriter::writeObject(const Foundation::Dictionary& dictionary)
{
    if (refuseDeepValue() || !writeObjectOpen())
        return false;
    std::vector<const Foundation::Dictionary::Entry*> entries;
    entries.reserve(dictionary.size());
    for (const auto& entry : dictionary)
        entries.push_back(&entry);
    if (m_sortKeys) {
        auto ascending = [this](const Foundation::Dictionary::Entry* a,
                                const Foundation::Dictionary::Entry* b) {
            auto order = m_sortKeysComparator ? m_sortKeysComparator(a->first, b->first)
                                              : Foundation::compare(a->first, b->first);
            return order == Foundation::ComparisonResult::Ascending;
        };
        std::stable_sort(entries.begin(), entries.end(), ascending);
    }
    for (const auto* entry : entries) {
        if (!writeString(entry->first) || !writeValue(entry->second))
            return false;
    }
    return writeObjectClose();
}

bool JsonStreamWriter::writeArray(const Foundation::Array& array)
{
    if (refuseDeepValue() || !writeArrayOpen())
        return false;
    for (const Value& element : array) {
        if (!writeValue(element))
            return false;
    }
    return writeArrayClose();
}

bool JsonStreamWriter::writeValue(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Dictionary:
        return writeObject(value.dictionary());
    case Value::Type::Array:
        return writeArray(value.array());
    case Value::Type::String:
        return writeString(value.string());
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Decimal:
        return writeNumber(value);
    case Value::Type::Null:
        return writeNull();
    case Value::Type::Object:
        if (auto proxy = std::dynamic_pointer_cast<JsonProxy>(value.object()))
            return writeValue(proxy->proxyForJson());
        break;
    case Value::Type::Data:
    case Value::Type::Date:
        break;
    }
    m_error = Foundation::format("JSON serialisation not supported for %@", classNameOf(value));
    return false;
}

bool JsonStreamWriter::writeString(std::string_view string)
{
    if (m_state->isInvalidState(*this))
        return false;
    beginValue();
    auto cached = m_cache.find(std::string(string));
    if (cached == m_cache.end())
        cached = m_cache.emplace(std::string(string), encodeString(string)).first;
    appendBytes(cached->second.data(), cached->second.size());
    m_state->transitionState(*this);
    return true;
}

bool JsonStreamWriter::writeNull()
{
    if (!canWriteValue())
        return false;
    beginValue();
    appendBytes("null", 4);
    m_state->transitionState(*this);
    return true;
}

bool JsonStreamWriter::writeBool(bool value)
{
    if (!canWriteValue())
        return false;
    beginValue();
    if (value)
        appendBytes("true", 4);
    else
        appendBytes("false", 5);
    m_state->transitionState(*this);
    return true;
}

bool JsonStreamWriter::writeNumberText(const char* format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    beginValue();
    appendBytes(buffer, size_t(std::clamp(length, 0, int(sizeof buffer) - 1)));
    m_state->transitionState(*this);
    return true;
}

bool JsonStreamWriter::writeNumber(const Value& number)
{
    if (number.isBool())
        return writeBool(number.boolValue());
    if (!canWriteValue())
        return false;
    switch (number.type()) {
    case Value::Type::Integer:
        if (number.isUnsignedInteger())
            return writeNumberText("%llu", number.unsignedLongLongValue());
        return writeNumberText("%lld", number.longLongValue());
    case Value::Type::Decimal: {
        Foundation::Decimal decimal = number.decimalValue();
        if (decimal.isNaN()) {
            m_error = "NaN is not a valid number in JSON";
            return false;
        }
        std::string text = decimalText(decimal);
        beginValue();
        appendBytes(text.data(), text.size());
        m_state->transitionState(*this);
        return true;
    }
    default: {
        // Tested on the number itself, so no "nan" or "inf" text is ever written.
        double value = number.doubleValue();
        if (std::isnan(value)) {
            m_error = "NaN is not a valid number in JSON";
            return false;
        }
        if (std::isinf(value)) {
            m_error = value > 0 ? "+Infinity is not a valid number in JSON"
                                : "-Infinity is not a valid number in JSON";
            return false;
        }
        return writeNumberText("%.17g", value);
    }
    }
}
