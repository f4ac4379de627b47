// printf-compatible formatting with the platform's "%@" (a value's description), so
// format texts are used as given: format("Error Domain=%@ Code=%d", domain, code).
// Integers keep their own width, so "%u" and "%x" of a negative int print 32 bits as C
// does; "%d" of a value or text prints its integer value; missing arguments print as 0 or
// "(null)".
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Foundation {

class FormatArg {
public:
    enum class Kind { None, Signed, Unsigned, Real, Text, CString, Val, Pointer };

    template <std::integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v)
    {
        m_bits = sizeof(T) * 8;
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_int = int64_t(v); // NOLINT(bugprone-signed-char-misuse): a signed char prints signed
        } else {
            m_kind = Kind::Unsigned;
            m_uint = uint64_t(v);
        }
    }
    FormatArg(bool b) : m_kind(Kind::Signed), m_int(b ? 1 : 0), m_bits(8) {}
    FormatArg(double d) : m_kind(Kind::Real), m_real(d) {}
    FormatArg(float f) : m_kind(Kind::Real), m_real(f) {}
    FormatArg(const char* s) : m_kind(s ? Kind::CString : Kind::None), m_cstr(s) {}
    FormatArg(const std::string& s) : m_kind(Kind::Text), m_text(s) {}
    FormatArg(std::string_view s) : m_kind(Kind::Text), m_text(s) {}
    FormatArg(const Value& v) : m_kind(Kind::Val), m_value(&v) {}
    // Keeps its own copy (for arguments converted to a Value on the way in).
    FormatArg(Value&& v, int) : m_kind(Kind::Val), m_ownedValue(std::move(v)), m_value(&m_ownedValue) {}
    FormatArg(std::nullptr_t) {}
    FormatArg(const void* p) : m_kind(Kind::Pointer), m_pointer(p) {}
    template <class T>
    requires std::derived_from<T, Object> FormatArg(const std::shared_ptr<T>& o)
        : m_kind(o ? Kind::Text : Kind::None), m_owned(o ? o->description() : std::string()), m_text(m_owned)
    {
    }
    FormatArg(const FormatArg& other) = delete;

    Kind kind() const { return m_kind; }
    int bits() const { return m_bits; }
    int64_t asSigned() const;
    uint64_t asUnsigned() const;
    double asReal() const;
    std::string asText() const;
    // The text "%@" prints, appended; `untilNul` stops at a NUL as "%s" does.
    void appendText(std::string& out, bool untilNul = false) const;
    const void* asPointer() const { return m_pointer; }

private:
    Kind m_kind = Kind::None;
    int64_t m_int = 0;
    uint64_t m_uint = 0;
    double m_real = 0;
    int m_bits = 64;
    const char* m_cstr = nullptr;
    std::string m_owned;
    std::string_view m_text;
    Value m_ownedValue;
    const Value* m_value = nullptr;
    const void* m_pointer = nullptr;
};

std::string formatArgs(std::string_view format, std::initializer_list<const FormatArg*> args);

namespace detail {
template <class T> decltype(auto) formatArgOf(const T& v)
{
    if constexpr (std::is_same_v<T, Value> || std::is_constructible_v<FormatArg, const T&>)
        return FormatArg(v);
    else
        return FormatArg(Value(v), 0);
}
} // namespace detail

template <class... Args> std::string format(std::string_view fmt, const Args&... args)
{
    // Values built for arguments of other types must outlive the call.
    auto call = [&](const auto&... wrapped) { return formatArgs(fmt, {&wrapped...}); };
    return call(detail::formatArgOf(args)...);
}

} // namespace Foundation
