#include "platform/foundation/Format.h"

#include "platform/foundation/String.h"

#include <charconv>
#include <cstdio>

namespace Foundation {

int64_t FormatArg::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_int;
    case Kind::Unsigned:
        return int64_t(m_uint);
    case Kind::Real:
        return int64_t(m_real);
    case Kind::Val:
        return m_value->longLongValue();
    case Kind::Text:
        return Value(m_text).longLongValue();
    case Kind::CString:
        return Value(m_cstr).longLongValue();
    case Kind::Pointer:
        return int64_t(reinterpret_cast<uintptr_t>(m_pointer));
    default:
        return 0;
    }
}

uint64_t FormatArg::asUnsigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_bits >= 64 ? uint64_t(m_int) : uint64_t(m_int) & ((uint64_t(1) << m_bits) - 1);
    case Kind::Unsigned:
        return m_uint;
    case Kind::Val:
        return m_value->isUnsignedInteger() ? m_value->unsignedLongLongValue()
                                            : uint64_t(m_value->longLongValue());
    default:
        return uint64_t(asSigned());
    }
}

double FormatArg::asReal() const
{
    switch (m_kind) {
    case Kind::Signed:
        return double(m_int);
    case Kind::Unsigned:
        return double(m_uint);
    case Kind::Real:
        return m_real;
    case Kind::Val:
        return m_value->doubleValue();
    case Kind::Text:
        return Value(m_text).doubleValue();
    case Kind::CString:
        return Value(m_cstr).doubleValue();
    default:
        return 0;
    }
}

std::string FormatArg::asText() const
{
    switch (m_kind) {
    case Kind::None:
        return "(null)";
    case Kind::Signed:
        return std::to_string(m_int);
    case Kind::Unsigned:
        return std::to_string(m_uint);
    case Kind::Real:
        return Value(m_real).description();
    case Kind::Text:
        return std::string(m_text);
    case Kind::CString:
        return m_cstr;
    case Kind::Val:
        return m_value->isNull() ? "(null)" : m_value->description();
    case Kind::Pointer: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", m_pointer);
        return buf;
    }
    }
    return {};
}

void FormatArg::appendText(std::string& out, bool untilNul) const
{
    auto append = [&](std::string_view text) {
        out.append(untilNul ? text.substr(0, text.find('\0')) : text);
    };
    if (m_kind == Kind::Text)
        append(m_text);
    else if (m_kind == Kind::CString)
        out.append(m_cstr);
    else
        append(asText());
}

std::string formatArgs(std::string_view format, std::initializer_list<const FormatArg*> args)
{
    static const FormatArg kMissing(nullptr);
    size_t nextArg = 0;
    auto argAt = [&](size_t index) -> const FormatArg& {
        return index < args.size() ? *args.begin()[index] : kMissing;
    };

    std::string out;
    out.reserve(format.size() + 64);
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            size_t next = format.find('%', i);
            if (next == std::string_view::npos)
                next = format.size();
            out.append(format.substr(i, next - i));
            i = next;
            continue;
        }
        size_t specStart = i++;
        if (i >= format.size()) {
            out += '%';
            break;
        }
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Positional argument "n$".
        size_t positional = size_t(-1);
        {
            size_t k = i;
            size_t n = 0;
            while (k < format.size() && format[k] >= '0' && format[k] <= '9')
                n = n * 10 + size_t(format[k++] - '0');
            if (k < format.size() && format[k] == '$' && k > i && n > 0) {
                positional = n - 1;
                i = k + 1;
            }
        }
        auto takeArg = [&]() -> const FormatArg& {
            if (positional != size_t(-1))
                return argAt(positional);
            return argAt(nextArg++);
        };
        std::string spec = "%";
        while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos)
            spec += format[i++];
        if (i < format.size() && format[i] == '*') {
            spec += std::to_string(argAt(nextArg++).asSigned());
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            spec += format[i++];
        if (i < format.size() && format[i] == '.') {
            spec += format[i++];
            if (i < format.size() && format[i] == '*') {
                spec += std::to_string(argAt(nextArg++).asSigned());
                ++i;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                spec += format[i++];
        }
        int lengthBits = 0; // 0: the argument's own width
        while (i < format.size() && std::string_view("hlqLzjt").find(format[i]) != std::string_view::npos) {
            char m = format[i++];
            if (m == 'h')
                lengthBits = lengthBits == 16 ? 8 : 16;
            else if (m != 'L')
                lengthBits = 64;
        }
        if (i >= format.size()) {
            out.append(format.substr(specStart));
            break;
        }
        char conv = format[i++];
        char buf[512];
        switch (conv) {
        case 'd':
        case 'i': {
            const FormatArg& a = takeArg();
            int64_t v = a.asSigned();
            if (lengthBits == 16)
                v = int16_t(v);
            else if (lengthBits == 8)
                v = int8_t(v); // NOLINT(bugprone-signed-char-misuse): %hhd sign-extends
            else if (a.kind() == FormatArg::Kind::Unsigned && a.bits() < 64)
                v = int64_t(a.asUnsigned());
            if (spec.size() == 1) { // plain "%d": no flags, width or precision
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
                break;
            }
            std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), (long long)v);
            out += buf;
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const FormatArg& a = takeArg();
            uint64_t v = a.asUnsigned();
            int bits = lengthBits ? lengthBits : (a.kind() == FormatArg::Kind::Signed ? a.bits() : 64);
            if (lengthBits == 64 && a.kind() == FormatArg::Kind::Signed)
                v = uint64_t(a.asSigned());
            if (bits < 64)
                v &= (uint64_t(1) << bits) - 1;
            if (spec.size() == 1 && conv != 'X') { // plain "%u", "%x", "%o"
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v,
                                              conv == 'u'   ? 10
                                              : conv == 'x' ? 16
                                                            : 8)
                                    .ptr);
                break;
            }
            std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), (unsigned long long)v);
            out += buf;
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            double v = takeArg().asReal();
            int n = std::snprintf(buf, sizeof buf, (spec + conv).c_str(), v);
            if (n >= int(sizeof buf)) {
                std::string big(size_t(n) + 1, '\0');
                std::snprintf(big.data(), big.size(), (spec + conv).c_str(), v);
                big.resize(size_t(n));
                out += big;
            } else {
                out += buf;
            }
            break;
        }
        case 'c':
        case 'C': {
            int64_t v = takeArg().asSigned();
            if (v < 0x80) {
                out += char(v);
            } else {
                out += fromUTF16(std::u16string(1, char16_t(v)));
            }
            break;
        }
        case 's':
        case 'S':
        case '@': {
            const FormatArg& a = takeArg();
            if (spec.size() == 1) { // "%@" prints the text whole, a plain "%s" up to a NUL as C does
                a.appendText(out, conv != '@');
            } else {
                std::string text = a.asText();
                std::string s = spec + "s";
                int n = std::snprintf(nullptr, 0, s.c_str(), text.c_str());
                std::string formatted(size_t(n) + 1, '\0');
                std::snprintf(formatted.data(), formatted.size(), s.c_str(), text.c_str());
                formatted.resize(size_t(n));
                out += formatted;
            }
            break;
        }
        case 'p': {
            const FormatArg& a = takeArg();
            const void* p = a.kind() == FormatArg::Kind::Pointer
                                ? a.asPointer()
                                : reinterpret_cast<const void*>(uintptr_t(a.asUnsigned()));
            if (spec.size() == 1 && p) { // as the C library prints it: "0x" and lowercase hex
                buf[0] = '0';
                buf[1] = 'x';
                out.append(buf, std::to_chars(buf + 2, buf + sizeof buf, uintptr_t(p), 16).ptr);
                break;
            }
            std::snprintf(buf, sizeof buf, (spec + "p").c_str(), p);
            out += buf;
            break;
        }
        default:
            out.append(format.substr(specStart, i - specStart));
        }
    }
    return out;
}

} // namespace Foundation
