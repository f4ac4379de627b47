#include "platform/foundation/Value.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Foundation {

namespace {

template <class T> T saturate(double d)
{
    if (std::isnan(d))
        return 0;
    if (d <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (d >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

const std::string kEmptyString;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;

std::string formatReal(double v, bool isFloat)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, isFloat ? "%0.7g" : "%0.16g", v);
    return buf;
}

// Characters an old-style property list may show without quotes.
bool isPlainCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

std::string quotedForDescription(const std::string& s)
{
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isPlainCharacter(c); });
    if (plain)
        return s;
    std::string out = "\"";
    std::u16string u = toUTF16(s);
    for (char16_t c : u) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c >= 0x80) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\U%04x", unsigned(c));
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

void describe(const Value& v, int indent, std::string& out, bool nested)
{
    std::string pad(size_t(indent) * 4, ' ');
    switch (v.type()) {
    case Value::Type::Array: {
        // A nested collection starts with its own indentation, as the platform prints it.
        if (nested)
            out += pad;
        out += "(\n";
        const Array& a = v.array();
        for (size_t i = 0; i < a.size(); ++i) {
            out += pad + "    ";
            describe(a[i], indent + 1, out, true);
            if (i + 1 < a.size())
                out += ',';
            out += '\n';
        }
        out += pad + ")";
        break;
    }
    case Value::Type::Dictionary: {
        if (nested)
            out += pad;
        out += "{\n";
        const Dictionary& d = v.dictionary();
        std::vector<const Dictionary::Entry*> entries;
        for (const auto& e : d)
            entries.push_back(&e);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (auto* e : entries) {
            out += pad + "    " + quotedForDescription(e->first) + " = ";
            describe(e->second, indent + 1, out, true);
            out += ";\n";
        }
        out += pad + "}";
        break;
    }
    case Value::Type::String:
        out += nested ? quotedForDescription(v.string()) : v.string();
        break;
    case Value::Type::Date:
        out += nested ? quotedForDescription(v.date().description()) : v.date().description();
        break;
    case Value::Type::Null:
        out += nested ? "\"<null>\"" : "<null>";
        break;
    case Value::Type::Object: {
        auto o = v.object();
        std::string d = o ? o->description() : "(null)";
        out += nested ? quotedForDescription(d) : d;
        break;
    }
    default:
        out += v.stringValue();
    }
}

} // namespace

Value::Value(const char* s)
{
    if (s)
        m_storage = std::string(s);
}

Value::Value(Data d) : m_storage(std::make_shared<Data>(std::move(d))) {}
Value::Value(Array a) : m_storage(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dictionary d) : m_storage(std::in_place_type<Dictionary>, std::move(d)) {}
Value::Value(std::shared_ptr<Object> o)
{
    if (o)
        m_storage = std::move(o);
}

Value Value::number(int64_t v, char typeCode)
{
    Value out;
    if (typeCode == 'f' || typeCode == 'd')
        out.m_storage = RealRep{double(v), typeCode == 'f'};
    else
        out.m_storage = IntegerRep{uint64_t(v), typeCode};
    return out;
}

Value Value::unsignedNumber(uint64_t v, char typeCode)
{
    Value out;
    out.m_storage = IntegerRep{v, typeCode};
    return out;
}

const Value& Value::null()
{
    static const Value n;
    return n;
}

bool Value::isNumber() const
{
    Type t = type();
    return t == Type::Bool || t == Type::Integer || t == Type::Real || t == Type::Decimal;
}

char Value::objCType() const
{
    switch (type()) {
    case Type::Bool:
        return 'c';
    case Type::Integer:
        return std::get<IntegerRep>(m_storage).code;
    case Type::Real:
        return std::get<RealRep>(m_storage).isFloat ? 'f' : 'd';
    case Type::Decimal:
        return 'd';
    default:
        return 0;
    }
}

bool Value::isUnsignedInteger() const
{
    auto* i = std::get_if<IntegerRep>(&m_storage);
    return i && isUnsignedCode(i->code);
}

long long Value::longLongValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return static_cast<long long>(std::get<IntegerRep>(m_storage).bits);
    case Type::Real:
        return saturate<long long>(std::get<RealRep>(m_storage).value);
    case Type::Decimal:
        return std::get<Decimal>(m_storage).int64Value();
    case Type::String:
        return Foundation::longLongValue(std::get<std::string>(m_storage));
    default:
        return 0;
    }
}

unsigned long long Value::unsignedLongLongValue() const
{
    switch (type()) {
    case Type::Real: {
        double d = std::get<RealRep>(m_storage).value;
        return d < 0 ? static_cast<unsigned long long>(saturate<long long>(d))
                     : saturate<unsigned long long>(d);
    }
    case Type::Decimal:
        return std::get<Decimal>(m_storage).uint64Value();
    default:
        return static_cast<unsigned long long>(longLongValue());
    }
}

int Value::intValue() const
{
    switch (type()) {
    case Type::Real:
        return saturate<int>(std::get<RealRep>(m_storage).value);
    case Type::String:
        return Foundation::intValue(std::get<std::string>(m_storage));
    default:
        return static_cast<int>(static_cast<uint32_t>(longLongValue()));
    }
}

unsigned Value::unsignedIntValue() const
{
    return static_cast<unsigned>(intValue());
}

int64_t Value::integerValue() const
{
    if (type() == Type::String)
        return Foundation::integerValue(std::get<std::string>(m_storage));
    return longLongValue();
}

bool Value::boolValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer:
        return std::get<IntegerRep>(m_storage).bits != 0;
    case Type::Real:
        return std::get<RealRep>(m_storage).value != 0;
    case Type::Decimal:
        return !std::get<Decimal>(m_storage).isZero();
    case Type::String:
        return Foundation::boolValue(std::get<std::string>(m_storage));
    default:
        return false;
    }
}

double Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case Type::Integer: {
        const auto& i = std::get<IntegerRep>(m_storage);
        return isUnsignedCode(i.code) ? double(i.bits) : double(int64_t(i.bits));
    }
    case Type::Real:
        return std::get<RealRep>(m_storage).value;
    case Type::Decimal:
        return std::get<Decimal>(m_storage).doubleValue();
    case Type::String:
        return Foundation::doubleValue(std::get<std::string>(m_storage));
    case Type::Date:
        return std::get<Date>(m_storage).timeIntervalSinceReferenceDate();
    default:
        return 0;
    }
}

float Value::floatValue() const
{
    if (type() == Type::String)
        return Foundation::floatValue(std::get<std::string>(m_storage));
    return static_cast<float>(doubleValue());
}

Decimal Value::decimalValue() const
{
    switch (type()) {
    case Type::Bool:
        return Decimal(std::get<bool>(m_storage) ? 1 : 0);
    case Type::Integer: {
        const auto& i = std::get<IntegerRep>(m_storage);
        return isUnsignedCode(i.code) ? Decimal::fromUnsigned(i.bits) : Decimal(int64_t(i.bits));
    }
    case Type::Real:
        return Decimal::fromDouble(std::get<RealRep>(m_storage).value);
    case Type::Decimal:
        return std::get<Decimal>(m_storage);
    case Type::String:
        return Decimal::fromString(trim(std::get<std::string>(m_storage))).value_or(Decimal::notANumber());
    default:
        return Decimal();
    }
}

std::string Value::stringValue() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? "1" : "0";
    case Type::Integer: {
        const auto& i = std::get<IntegerRep>(m_storage);
        uint64_t bits = i.bits;
        // Narrow types print their own width's value.
        switch (i.code) {
        case 'c':
            return std::to_string(int(int8_t(bits)));
        case 's':
            return std::to_string(int(int16_t(bits)));
        case 'i':
        case 'l':
            return std::to_string(int32_t(bits));
        case 'C':
            return std::to_string(unsigned(uint8_t(bits)));
        case 'S':
            return std::to_string(unsigned(uint16_t(bits)));
        case 'I':
        case 'L':
            return std::to_string(uint32_t(bits));
        case 'Q':
            return std::to_string(bits);
        default:
            return std::to_string(int64_t(bits));
        }
    }
    case Type::Real: {
        const auto& r = std::get<RealRep>(m_storage);
        return formatReal(r.value, r.isFloat);
    }
    case Type::Decimal:
        return std::get<Decimal>(m_storage).toString();
    case Type::String:
        return std::get<std::string>(m_storage);
    default:
        return description();
    }
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Data:
        return data().description();
    case Type::Date:
        return date().description();
    case Type::Array:
    case Type::Dictionary:
    case Type::Null:
    case Type::Object: {
        std::string out;
        describe(*this, 0, out, false);
        return out;
    }
    default:
        return stringValue();
    }
}

const std::string& Value::string() const
{
    auto* s = std::get_if<std::string>(&m_storage);
    return s ? *s : kEmptyString;
}

std::optional<std::string> Value::optionalString() const
{
    if (auto* s = asString())
        return *s;
    return std::nullopt;
}

const Data& Value::data() const
{
    auto* d = std::get_if<std::shared_ptr<Data>>(&m_storage);
    return d ? **d : kEmptyData;
}

Date Value::date() const
{
    auto* d = std::get_if<Date>(&m_storage);
    return d ? *d : Date();
}

const Array& Value::array() const
{
    auto* a = std::get_if<std::shared_ptr<Array>>(&m_storage);
    return a ? **a : kEmptyArray;
}

const Dictionary& Value::dictionary() const
{
    auto* d = std::get_if<Dictionary>(&m_storage);
    return d ? *d : kEmptyDictionary;
}

std::shared_ptr<Object> Value::object() const
{
    auto* o = std::get_if<std::shared_ptr<Object>>(&m_storage);
    return o ? *o : nullptr;
}

Array& Value::mutableArray()
{
    auto* a = std::get_if<std::shared_ptr<Array>>(&m_storage);
    if (!a) {
        m_storage = std::make_shared<Array>();
        a = std::get_if<std::shared_ptr<Array>>(&m_storage);
    } else if (a->use_count() > 1) {
        *a = std::make_shared<Array>(**a);
    }
    return **a;
}

Dictionary& Value::mutableDictionary()
{
    // The dictionary copies its shared entries itself before its first write.
    if (auto* d = std::get_if<Dictionary>(&m_storage))
        return *d;
    return m_storage.emplace<Dictionary>();
}

Data& Value::mutableData()
{
    auto* d = std::get_if<std::shared_ptr<Data>>(&m_storage);
    if (!d) {
        m_storage = std::make_shared<Data>();
        d = std::get_if<std::shared_ptr<Data>>(&m_storage);
    } else if (d->use_count() > 1) {
        *d = std::make_shared<Data>(**d);
    }
    return **d;
}

const Value& Value::operator[](std::string_view key) const
{
    auto* d = std::get_if<Dictionary>(&m_storage);
    return d ? (*d)[key] : null();
}

const Value& Value::at(size_t index) const
{
    auto* a = std::get_if<std::shared_ptr<Array>>(&m_storage);
    return a && index < (*a)->size() ? (**a)[index] : null();
}

size_t Value::count() const
{
    switch (type()) {
    case Type::Array:
        return array().size();
    case Type::Dictionary:
        return dictionary().size();
    case Type::String:
        return string().size();
    case Type::Data:
        return data().length();
    default:
        return 0;
    }
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        if (type() == Type::Decimal || other.type() == Type::Decimal)
            return decimalValue() == other.decimalValue();
        if (type() == Type::Real || other.type() == Type::Real)
            return doubleValue() == other.doubleValue();
        // Integers and booleans: compare exactly, minding signedness.
        auto wide = [](const Value& v) -> Int128 {
            if (v.isBool())
                return v.boolValue() ? 1 : 0;
            const auto& i = std::get<IntegerRep>(v.m_storage);
            return isUnsignedCode(i.code) ? Int128(i.bits) : Int128(int64_t(i.bits));
        };
        return wide(*this) == wide(other);
    }
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::Null:
        return true;
    case Type::String:
        return string() == other.string();
    case Type::Data:
        return data() == other.data();
    case Type::Date:
        return date() == other.date();
    case Type::Array:
        return array() == other.array();
    case Type::Dictionary:
        return dictionary() == other.dictionary();
    case Type::Object: {
        auto a = object(), b = other.object();
        return a == b || (a && b && a->isEqual(*b));
    }
    default:
        return false;
    }
}

} // namespace Foundation
