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

namespace {

// One conversion as read from the format: its flags, width and precision as printf takes them
// ("%" first, a "*" already replaced by its argument), the width in bits its length modifier
// asks for, the conversion character, and the argument a "n$" position names.
struct Conversion {
    static constexpr size_t NoPosition = size_t(-1);
    std::string spec = "%";
    int lengthBits = 0; // 0: the argument's own width
    char conv = 0;
    size_t positional = NoPosition;
};

// The arguments in their order; a missing one prints as nothing would (0 or "(null)").
class Arguments {
public:
    explicit Arguments(std::initializer_list<const FormatArg*> args) : m_args(args) {}

    const FormatArg& at(size_t index) const
    {
        static const FormatArg kMissing(nullptr);
        return index < m_args.size() ? *m_args.begin()[index] : kMissing;
    }
    const FormatArg& next() { return at(m_next++); }
    // The conversion's own argument: the one its position names, else the next.
    const FormatArg& of(const Conversion& c)
    {
        if (c.positional != Conversion::NoPosition)
            return at(c.positional);
        return next();
    }

private:
    std::initializer_list<const FormatArg*> m_args;
    size_t m_next = 0;
};

// Reads a conversion from just after its '%' up to and past its conversion character;
// a "*" width or precision takes the next argument. False when the format ends first.
// Inlined into the loop: every log line is formatted, and called out of line the parse costs
// formatting some fifty instructions a conversion.
[[gnu::always_inline]] inline bool readConversion(std::string_view format, size_t& i, Arguments& args,
                                                  Conversion& c)
{
    // Positional argument "n$".
    {
        size_t k = i;
        size_t n = 0;
        while (k < format.size() && format[k] >= '0' && format[k] <= '9')
            n = n * 10 + size_t(format[k++] - '0');
        if (k < format.size() && format[k] == '$' && k > i && n > 0) {
            c.positional = n - 1;
            i = k + 1;
        }
    }
    std::string& spec = c.spec;
    while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos)
        spec += format[i++];
    if (i < format.size() && format[i] == '*') {
        spec += std::to_string(args.next().asSigned());
        ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        spec += format[i++];
    if (i < format.size() && format[i] == '.') {
        spec += format[i++];
        if (i < format.size() && format[i] == '*') {
            spec += std::to_string(args.next().asSigned());
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9')
            spec += format[i++];
    }
    while (i < format.size() && std::string_view("hlqLzjt").find(format[i]) != std::string_view::npos) {
        char m = format[i++];
        if (m == 'h')
            c.lengthBits = c.lengthBits == 16 ? 8 : 16;
        else if (m != 'L')
            c.lengthBits = 64;
    }
    if (i >= format.size())
        return false;
    c.conv = format[i++];
    return true;
}

// A plain conversion ("%d", "%@"): no flags, width or precision.
bool plain(const Conversion& c)
{
    return c.spec.size() == 1;
}

// %d %i
void appendSigned(std::string& out, const Conversion& c, const FormatArg& a)
{
    char buf[512];
    int64_t v = a.asSigned();
    if (c.lengthBits == 16)
        v = int16_t(v);
    else if (c.lengthBits == 8)
        v = int8_t(v); // NOLINT(bugprone-signed-char-misuse): %hhd sign-extends
    else if (a.kind() == FormatArg::Kind::Unsigned && a.bits() < 64)
        v = int64_t(a.asUnsigned());
    if (plain(c)) {
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, (c.spec + "lld").c_str(), (long long)v);
    out += buf;
}

// %u %x %X %o, at the argument's own width unless a length modifier says otherwise.
void appendUnsigned(std::string& out, const Conversion& c, const FormatArg& a)
{
    char buf[512];
    uint64_t v = a.asUnsigned();
    int bits = c.lengthBits ? c.lengthBits : (a.kind() == FormatArg::Kind::Signed ? a.bits() : 64);
    if (c.lengthBits == 64 && a.kind() == FormatArg::Kind::Signed)
        v = uint64_t(a.asSigned());
    if (bits < 64)
        v &= (uint64_t(1) << bits) - 1;
    if (plain(c) && c.conv != 'X') { // plain "%u", "%x", "%o"
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v,
                                      c.conv == 'u'   ? 10
                                      : c.conv == 'x' ? 16
                                                      : 8)
                            .ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, (c.spec + "ll" + c.conv).c_str(), (unsigned long long)v);
    out += buf;
}

// %f %F %e %E %g %G %a %A
void appendReal(std::string& out, const Conversion& c, double v)
{
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, (c.spec + c.conv).c_str(), v);
    if (n >= int(sizeof buf)) {
        std::string big(size_t(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), (c.spec + c.conv).c_str(), v);
        big.resize(size_t(n));
        out += big;
    } else {
        out += buf;
    }
}

// %c %C: a character code (UTF-16) in UTF-8.
void appendCharacter(std::string& out, int64_t v)
{
    if (v < 0x80) {
        out += char(v);
    } else {
        out += fromUTF16(std::u16string(1, char16_t(v)));
    }
}

// %s %S %@
void appendText(std::string& out, const Conversion& c, const FormatArg& a)
{
    if (plain(c)) { // "%@" prints the text whole, a plain "%s" up to a NUL as C does
        a.appendText(out, c.conv != '@');
        return;
    }
    std::string text = a.asText();
    std::string s = c.spec + "s";
    int n = std::snprintf(nullptr, 0, s.c_str(), text.c_str());
    std::string formatted(size_t(n) + 1, '\0');
    std::snprintf(formatted.data(), formatted.size(), s.c_str(), text.c_str());
    formatted.resize(size_t(n));
    out += formatted;
}

// %p
void appendPointer(std::string& out, const Conversion& c, const FormatArg& a)
{
    char buf[512];
    const void* p = a.kind() == FormatArg::Kind::Pointer
                        ? a.asPointer()
                        : reinterpret_cast<const void*>(uintptr_t(a.asUnsigned()));
    if (plain(c) && p) { // as the C library prints it: "0x" and lowercase hex
        buf[0] = '0';
        buf[1] = 'x';
        out.append(buf, std::to_chars(buf + 2, buf + sizeof buf, uintptr_t(p), 16).ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, (c.spec + "p").c_str(), p);
    out += buf;
}

// Appends the conversion with its argument; one it does not know stands as written (`text`).
void appendConversion(std::string& out, const Conversion& c, Arguments& args, std::string_view text)
{
    switch (c.conv) {
    case 'd':
    case 'i':
        appendSigned(out, c, args.of(c));
        break;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        appendUnsigned(out, c, args.of(c));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        appendReal(out, c, args.of(c).asReal());
        break;
    case 'c':
    case 'C':
        appendCharacter(out, args.of(c).asSigned());
        break;
    case 's':
    case 'S':
    case '@':
        appendText(out, c, args.of(c));
        break;
    case 'p':
        appendPointer(out, c, args.of(c));
        break;
    default:
        out.append(text);
    }
}

} // namespace

std::string formatArgs(std::string_view format, std::initializer_list<const FormatArg*> args)
{
    Arguments arguments(args);
    std::string out;
    out.reserve(format.size() + 64);
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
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
        Conversion c;
        if (!readConversion(format, i, arguments, c)) {
            out.append(format.substr(specStart));
            break;
        }
        appendConversion(out, c, arguments, format.substr(specStart, i - specStart));
    }
    return out;
}

} // namespace Foundation
