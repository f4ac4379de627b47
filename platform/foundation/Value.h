// The one value type of the system: what JSON documents, property lists, user defaults,
// notification payloads, keyed archives and server documents are made of. A Value is null,
// a boolean, an integer (with its C type code, as the platform's numbers keep it), a real,
// a decimal, a string (UTF-8), data, a date, an array, a dictionary (insertion-ordered,
// string keys) or a shared object reference.
//
// Arrays and dictionaries are shared until written (copy-on-write), so handing a Value out
// never exposes the holder's own list. A dictionary is held in place (it is itself a shared
// handle), an array behind a shared pointer. The conversions (intValue, boolValue, ...) answer as
// the platform's numbers and strings do; a conversion of a value that has none answers 0,
// NO or an empty result, as a message to nil would.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Decimal.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Foundation {

class Value {
public:
    enum class Type : uint8_t {
        Null,
        Bool,
        Integer,
        Real,
        Decimal,
        String,
        Data,
        Date,
        Array,
        Dictionary,
        Object
    };

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool b) : m_storage(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T v) : m_storage(IntegerRep{toBits(v), typeCode<T>()}) {}
    Value(double d) : m_storage(RealRep{d, false}) {}
    Value(float f) : m_storage(RealRep{f, true}) {}
    Value(const Decimal& d) : m_storage(d) {}
    Value(std::string s) : m_storage(std::move(s)) {}
    Value(std::string_view s) : m_storage(std::string(s)) {}
    Value(const char* s);
    Value(Data d);
    Value(Date d) : m_storage(d) {}
    Value(Array a);
    Value(Dictionary d);
    Value(std::shared_ptr<Object> o);
    template <class T>
    requires std::derived_from<T, Object> Value(std::shared_ptr<T> o)
        : Value(std::static_pointer_cast<Object>(std::move(o)))
    {
    }

    // A number with an explicit type code: c s i l q C S I L Q (integers) or f d (reals).
    static Value number(int64_t v, char typeCode);
    static Value unsignedNumber(uint64_t v, char typeCode = 'Q');

    Type type() const { return Type(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    // Booleans, integers, reals and decimals: what the platform calls a number.
    bool isNumber() const;
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isDecimal() const { return type() == Type::Decimal; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }
    // Numbers and strings answer the numeric conversions.
    bool answersNumericValue() const { return isNumber() || isString(); }
    explicit operator bool() const { return !isNull(); }

    // The platform's type code of a number: 'c' for booleans, the integer's or real's own
    // code, 'd' for decimals; 0 for anything else.
    char objCType() const;
    bool isUnsignedInteger() const;

    // Conversions, as the platform's numbers and strings answer them.
    int intValue() const;
    unsigned unsignedIntValue() const;
    int64_t integerValue() const;
    long long longLongValue() const;
    unsigned long long unsignedLongLongValue() const;
    bool boolValue() const;
    double doubleValue() const;
    float floatValue() const;
    Decimal decimalValue() const;
    // A number's text; a string itself; otherwise the description.
    std::string stringValue() const;
    // The platform's description: strings as they are, numbers as their text, arrays and
    // dictionaries in the old property-list style with four-space indentation.
    std::string description() const;

    // Typed access. The reference forms answer an empty value when the type differs.
    const std::string* asString() const { return std::get_if<std::string>(&m_storage); }
    std::string* asString() { return std::get_if<std::string>(&m_storage); } // to move a string out
    // A copy of the string; nothing for any other type.
    std::optional<std::string> optionalString() const;
    const std::string& string() const;
    const Data& data() const;
    Date date() const;
    const Array& array() const;
    const Dictionary& dictionary() const;
    std::shared_ptr<Object> object() const;
    template <class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // Writable access; a value of another type becomes an empty one of this type first.
    // Shared storage is copied before the first write.
    Array& mutableArray();
    Dictionary& mutableDictionary();
    Data& mutableData();

    // Member of a dictionary (null when absent or when this is not a dictionary).
    const Value& operator[](std::string_view key) const;
    // Element of an array (null when out of range or when this is not an array).
    const Value& at(size_t index) const;
    // Count of an array or dictionary, length of a string (bytes) or data; 0 otherwise.
    size_t count() const;

    // Deep equality as the platform's isEqual: numbers compare by value across types
    // (YES equals 1), strings by content, collections element by element.
    bool operator==(const Value& other) const;

    static const Value& null();

private:
    struct IntegerRep {
        uint64_t bits;
        char code;
    };
    struct RealRep {
        double value;
        bool isFloat;
    };

    template <class T> static constexpr char typeCode()
    {
        if constexpr (std::is_signed_v<T>)
            return sizeof(T) == 1 ? 'c' : sizeof(T) == 2 ? 's' : sizeof(T) == 4 ? 'i' : 'q';
        else
            return sizeof(T) == 1 ? 'C' : sizeof(T) == 2 ? 'S' : sizeof(T) == 4 ? 'I' : 'Q';
    }
    template <class T> static constexpr uint64_t toBits(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return uint64_t(int64_t(v));
        else
            return uint64_t(v);
    }
    static bool isUnsignedCode(char c) { return c >= 'A' && c <= 'Z'; }

    using Storage =
        std::variant<std::monostate, bool, IntegerRep, RealRep, Decimal, std::string, std::shared_ptr<Data>,
                     Date, std::shared_ptr<Array>, Dictionary, std::shared_ptr<Object>>;
    Storage m_storage;
};

// The members of Dictionary that need a complete Value.
inline size_t Dictionary::size() const
{
    return entries().size();
}

inline bool Dictionary::empty() const
{
    return entries().empty();
}

inline Dictionary::const_iterator Dictionary::begin() const
{
    return entries().begin();
}

inline Dictionary::const_iterator Dictionary::end() const
{
    return entries().end();
}

} // namespace Foundation
