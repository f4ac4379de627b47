#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/Coding.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/KeyedArchiveKeys.h"

namespace Foundation {

namespace {

Value uid(uint64_t n)
{
    return Value(Dictionary{{"CF$UID", Value(int64_t(n))}});
}

} // namespace

std::optional<Data> KeyedArchiver::archivedDataWithRootObject(const Value& root)
{
    KeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.finishEncoding();
}

bool KeyedArchiver::archiveRootObject(const Value& root, const std::string& path)
{
    auto data = archivedDataWithRootObject(root);
    return data && data->writeToFile(path, true);
}

KeyedArchiver::KeyedArchiver()
{
    m_objects.emplace_back("$null");
    m_frames.emplace_back();
}

void KeyedArchiver::fail(const std::string& reason)
{
    if (!m_failed)
        log("KeyedArchiver: %@", reason);
    m_failed = true;
}

void KeyedArchiver::encodeObject(const Value& value, std::string_view key)
{
    if (m_failed || m_finished)
        return;
    uint64_t ref = encodeValue(value, false);
    m_frames.back().set(detail::escapedArchiveKey(key), uid(ref));
}

void KeyedArchiver::encodeScalar(Value value, std::string_view key)
{
    if (m_failed || m_finished)
        return;
    m_frames.back().set(detail::escapedArchiveKey(key), std::move(value));
}

uint64_t KeyedArchiver::reserveSlot()
{
    m_objects.emplace_back();
    return m_objects.size() - 1;
}

uint64_t KeyedArchiver::classReference(const std::string& name, std::vector<std::string> classes)
{
    if (auto it = m_classes.find(name); it != m_classes.end())
        return it->second;
    Array names;
    for (auto& c : classes)
        names.emplace_back(std::move(c));
    uint64_t ref = reserveSlot();
    m_objects[ref] = Value(Dictionary{{"$classname", Value(name)}, {"$classes", Value(std::move(names))}});
    m_classes.emplace(name, ref);
    return ref;
}

uint64_t KeyedArchiver::encodeString(const std::string& text)
{
    if (auto it = m_strings.find(text); it != m_strings.end())
        return it->second;
    uint64_t ref = reserveSlot();
    m_objects[ref] = Value(text);
    m_strings.emplace(text, ref);
    return ref;
}

uint64_t KeyedArchiver::encodeValue(const Value& value, bool inCollection)
{
    if (m_failed)
        return 0;
    switch (value.type()) {
    case Value::Type::Null: {
        // A collection cannot hold nil: a null there is the platform's null object.
        if (!inCollection)
            return 0;
        if (!m_nullObject) {
            m_nullObject = reserveSlot();
            m_objects[m_nullObject] =
                Value(Dictionary{{"$class", uid(classReference("NSNull", {"NSNull", "NSObject"}))}});
        }
        return m_nullObject;
    }
    case Value::Type::String:
        return encodeString(value.string());
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Data: {
        uint64_t ref = reserveSlot();
        m_objects[ref] = value;
        return ref;
    }
    case Value::Type::Decimal:
        return encodeDecimal(value.decimalValue());
    case Value::Type::Date: {
        uint64_t ref = reserveSlot();
        m_objects[ref] = Value(Dictionary{{"NS.time", Value(value.date().timeIntervalSinceReferenceDate())},
                                          {"$class", uid(classReference("NSDate", {"NSDate", "NSObject"}))}});
        return ref;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary: {
        if (m_depth >= MaxDepth) {
            fail("the value nests too deeply");
            return 0;
        }
        ++m_depth;
        uint64_t ref = reserveSlot();
        Array objects;
        Dictionary entry;
        if (value.isArray()) {
            for (const auto& item : value.array())
                objects.push_back(uid(encodeValue(item, true)));
            entry.set("NS.objects", Value(std::move(objects)));
            entry.set("$class", uid(classReference("NSArray", {"NSArray", "NSObject"})));
        } else {
            Array keys;
            for (const auto& [key, item] : value.dictionary()) {
                keys.push_back(uid(encodeString(key)));
                objects.push_back(uid(encodeValue(item, true)));
            }
            entry.set("NS.keys", Value(std::move(keys)));
            entry.set("NS.objects", Value(std::move(objects)));
            entry.set("$class", uid(classReference("NSDictionary", {"NSDictionary", "NSObject"})));
        }
        --m_depth;
        m_objects[ref] = Value(std::move(entry));
        return ref;
    }
    case Value::Type::Object:
        return encodeCustomObject(value.object());
    }
    return 0;
}

// The platform's decimal number: a 128-bit mantissa as eight little-endian 16-bit words,
// of which `length` are significant, and a power of ten.
uint64_t KeyedArchiver::encodeDecimal(const Decimal& decimal)
{
    uint8_t words[16] = {};
    int length = 0;
    UInt128 mantissa = decimal.isNaN() ? 0 : decimal.mantissa();
    for (int i = 0; i < 8; ++i) {
        uint16_t word = uint16_t(mantissa >> (16 * i));
        words[2 * i] = uint8_t(word);
        words[2 * i + 1] = uint8_t(word >> 8);
        if (word)
            length = i + 1;
    }
    uint64_t ref = reserveSlot();
    m_objects[ref] = Value(Dictionary{
        {"NS.exponent", Value(decimal.isNaN() ? 0 : decimal.exponent())},
        {"NS.length", Value(length)},
        {"NS.negative", Value(decimal.isNaN() || decimal.isNegative())},
        {"NS.compact", Value(true)},
        {"NS.mantissa.bo", Value(1)},
        {"NS.mantissa", Value(Data(words, sizeof words))},
        {"$class",
         uid(classReference("NSDecimalNumber", {"NSDecimalNumber", "NSNumber", "NSValue", "NSObject"}))},
    });
    return ref;
}

uint64_t KeyedArchiver::encodeCustomObject(const std::shared_ptr<Object>& object)
{
    auto* coding = dynamic_cast<const Coding*>(object.get());
    if (!coding) {
        fail("an object of class " + std::string(object->className()) + " cannot be archived");
        return 0;
    }
    if (auto it = m_instances.find(object.get()); it != m_instances.end()) {
        // The decoder builds an object only after its fields, so an object inside itself cannot be read back.
        if (it->second.encoding)
            fail("an object of class " + std::string(object->className()) + " contains itself");
        return it->second.uid;
    }
    if (m_depth >= MaxDepth) {
        fail("the value nests too deeply");
        return 0;
    }
    uint64_t ref = reserveSlot();
    m_instances.emplace(object.get(), Instance{ref, object, true});
    ++m_depth;
    m_frames.emplace_back();
    coding->encodeWithCoder(*this);
    Dictionary entry = std::move(m_frames.back());
    m_frames.pop_back();
    --m_depth;
    m_instances[object.get()].encoding = false;
    std::string name(object->className());
    entry.set("$class", uid(classReference(name, {name, "NSObject"})));
    m_objects[ref] = Value(std::move(entry));
    return ref;
}

std::optional<Data> KeyedArchiver::finishEncoding()
{
    if (m_finished || m_failed) {
        m_finished = true;
        return std::nullopt;
    }
    m_finished = true;
    Dictionary archive{
        {"$version", Value(int64_t(100000))},
        {"$archiver", Value("NSKeyedArchiver")},
        {"$top", Value(std::move(m_frames.front()))},
        {"$objects", Value(std::move(m_objects))},
    };
    return PropertyList::toData(Value(std::move(archive)), PropertyList::Format::Binary);
}

} // namespace Foundation
