#include "platform/foundation/KeyedUnarchiver.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/KeyedArchiveKeys.h"

#include <map>
#include <mutex>

namespace Foundation {

namespace {

std::mutex s_registryMutex;

std::map<std::string, KeyedUnarchiver::Factory, std::less<>>& registry()
{
    static NoDestructor<std::map<std::string, KeyedUnarchiver::Factory, std::less<>>> s_factories;
    return *s_factories;
}

std::optional<uint64_t> uidOf(const Value& v)
{
    if (!v.isDictionary() || v.dictionary().size() != 1)
        return std::nullopt;
    const Value& n = v["CF$UID"];
    if (!n.isInteger() || n.longLongValue() < 0)
        return std::nullopt;
    return uint64_t(n.longLongValue());
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (auto n : names)
        if (n == name)
            return true;
    return false;
}

std::string decimalDigits(UInt128 v)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v);
    return digits;
}

} // namespace

void KeyedUnarchiver::registerClass(std::string_view className, Factory factory)
{
    std::lock_guard lock(s_registryMutex);
    registry()[std::string(className)] = std::move(factory);
}

std::optional<Value> KeyedUnarchiver::unarchiveObjectWithData(const Data& data)
{
    try {
        auto plist = PropertyList::fromData(data);
        if (!plist || !plist->isDictionary())
            return std::nullopt;
        const Value& objects = (*plist)["$objects"];
        const Value& top = (*plist)["$top"];
        if ((*plist)["$archiver"].string() != "NSKeyedArchiver" || !objects.isArray() || !top.isDictionary())
            return std::nullopt;
        const Value* root = top.dictionary().find("root");
        if (!root)
            return Value();
        KeyedUnarchiver unarchiver(objects.array());
        Value result = unarchiver.decodeReference(*root);
        if (unarchiver.m_failed)
            return std::nullopt;
        return result;
    } catch (const std::exception& e) {
        log("KeyedUnarchiver: unarchiving failed: %@", e.what());
    } catch (...) {
        log("KeyedUnarchiver: unarchiving failed");
    }
    return std::nullopt;
}

std::optional<Value> KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path)
{
    auto data = Data::contentsOfFile(path);
    if (!data)
        return std::nullopt;
    return unarchiveObjectWithData(*data);
}

KeyedUnarchiver::KeyedUnarchiver(Array objects)
    : m_objects(std::move(objects)), m_states(m_objects.size(), State::New), m_decoded(m_objects.size())
{
}

Value KeyedUnarchiver::fail(const std::string& reason)
{
    if (!m_failed)
        log("KeyedUnarchiver: %@", reason);
    m_failed = true;
    return {};
}

const Value* KeyedUnarchiver::field(std::string_view key) const
{
    return m_frames.empty() ? nullptr : m_frames.back()->find(detail::escapedArchiveKey(key));
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const
{
    return field(key) != nullptr;
}

Value KeyedUnarchiver::decodeObjectForKey(std::string_view key)
{
    const Value* v = field(key);
    if (!v || m_failed)
        return {};
    if (uidOf(*v))
        return decodeReference(*v);
    // A scalar written with encodeInt and friends.
    return v->isArray() || v->isDictionary() ? Value() : *v;
}

Value KeyedUnarchiver::decodeNumber(std::string_view key)
{
    const Value* v = field(key);
    if (!v || m_failed)
        return {};
    Value number = uidOf(*v) ? decodeReference(*v) : *v;
    return number.isNumber() ? number : Value();
}

Value KeyedUnarchiver::decodeReference(const Value& reference)
{
    auto index = uidOf(reference);
    if (!index)
        return fail("a reference is not a UID");
    return decodeAt(*index);
}

Value KeyedUnarchiver::decodeAt(uint64_t index)
{
    if (m_failed)
        return {};
    if (index >= m_objects.size())
        return fail("a reference points outside the archive");
    switch (m_states[index]) {
    case State::Done:
        return m_decoded[index];
    case State::Decoding:
        return fail("an object contains itself");
    case State::New:
        break;
    }
    // Reference 0 is nil, the archive's "$null" placeholder; the same text anywhere else is a
    // string that was archived.
    if (index == 0 && m_objects[0].isString() && m_objects[0].string() == "$null")
        return {};
    if (m_depth >= MaxDepth)
        return fail("the archive nests too deeply");
    m_states[index] = State::Decoding;
    ++m_depth;
    Value result = decodeEntry(m_objects[index]);
    --m_depth;
    m_states[index] = State::Done;
    m_decoded[index] = result;
    return result;
}

Value KeyedUnarchiver::decodeEntry(const Value& entry)
{
    switch (entry.type()) {
    case Value::Type::String:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Data:
    case Value::Type::Date:
        return entry;
    case Value::Type::Dictionary:
        break;
    default:
        return fail("an object of unknown form");
    }
    const Dictionary& fields = entry.dictionary();
    const Value* classRef = fields.find("$class");
    auto classIndex = classRef ? uidOf(*classRef) : std::nullopt;
    if (!classIndex || *classIndex >= m_objects.size())
        return fail("an object without a class");
    const Value& classEntry = m_objects[*classIndex];
    const Value& className = classEntry["$classname"];
    if (!className.isString())
        return fail("a class without a name");
    const std::string& name = className.string();

    if (isOneOf(name, {"NSArray", "NSMutableArray", "NSSet", "NSMutableSet", "NSOrderedSet",
                       "NSMutableOrderedSet"})) {
        const Value& items = fields["NS.objects"];
        if (!items.isArray())
            return fail(name + " without NS.objects");
        Array out;
        out.reserve(items.array().size());
        for (const auto& item : items.array()) {
            out.push_back(decodeReference(item));
            if (m_failed)
                return {};
        }
        return Value(std::move(out));
    }
    if (isOneOf(name, {"NSDictionary", "NSMutableDictionary"})) {
        const Value& keys = fields["NS.keys"];
        const Value& items = fields["NS.objects"];
        if (!keys.isArray() || !items.isArray() || keys.array().size() != items.array().size())
            return fail(name + " with mismatched NS.keys and NS.objects");
        Dictionary out;
        for (size_t i = 0; i < keys.array().size(); ++i) {
            Value key = decodeReference(keys.array()[i]);
            Value item = decodeReference(items.array()[i]);
            if (m_failed)
                return {};
            if (!key.isString() && !key.isNumber())
                return fail(name + " with a key that is no string");
            out.set(key.stringValue(), std::move(item));
        }
        return Value(std::move(out));
    }
    if (isOneOf(name, {"NSString", "NSMutableString"})) {
        const Value& text = fields["NS.string"];
        return text.isString() ? text : fail(name + " without NS.string");
    }
    if (isOneOf(name, {"NSData", "NSMutableData"})) {
        const Value& bytes = fields["NS.data"];
        return bytes.isData() ? bytes : fail(name + " without NS.data");
    }
    if (name == "NSDate") {
        const Value& time = fields["NS.time"];
        if (!time.isNumber())
            return fail("NSDate without NS.time");
        return Value(Date::fromReferenceDate(time.doubleValue()));
    }
    if (name == "NSNull")
        return {};
    if (name == "NSDecimalNumber") {
        const Value& mantissa = fields["NS.mantissa"];
        int64_t length = fields["NS.length"].longLongValue();
        bool negative = fields["NS.negative"].boolValue();
        if (!mantissa.isData() || length < 0 || length > 8 || mantissa.data().length() < size_t(length) * 2)
            return fail("NSDecimalNumber with a bad mantissa");
        if (length == 0)
            return Value(negative ? Decimal::notANumber() : Decimal(0));
        bool littleEndian =
            !fields.contains("NS.mantissa.bo") || fields["NS.mantissa.bo"].longLongValue() == 1;
        UInt128 m = 0;
        const uint8_t* p = mantissa.data().bytes();
        for (int64_t i = length - 1; i >= 0; --i) {
            uint16_t word = littleEndian ? uint16_t(p[2 * i] | p[2 * i + 1] << 8)
                                         : uint16_t(p[2 * i] << 8 | p[2 * i + 1]);
            m = m << 16 | word;
        }
        std::string text = (negative ? "-" : "") + decimalDigits(m) + "e" +
                           std::to_string(fields["NS.exponent"].longLongValue());
        auto decimal = Decimal::fromString(text);
        return decimal ? Value(*decimal) : fail("NSDecimalNumber out of range");
    }
    return decodeInstance(name, fields);
}

Value KeyedUnarchiver::decodeInstance(const std::string& className, const Dictionary& entry)
{
    Factory factory;
    {
        std::lock_guard lock(s_registryMutex);
        if (auto it = registry().find(className); it != registry().end())
            factory = it->second;
    }
    if (!factory)
        return fail("cannot decode object of class (" + className + ")");
    m_frames.push_back(&entry);
    std::shared_ptr<Object> object = factory(*this);
    m_frames.pop_back();
    if (m_failed)
        return {};
    return Value(std::move(object));
}

} // namespace Foundation
