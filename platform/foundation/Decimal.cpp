#include "platform/foundation/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Foundation {

namespace {

using u128 = UInt128;

u128 pow10(int n)
{
    u128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

const u128 kMaxMantissa = pow10(Decimal::MaxDigits) - 1;

std::string digitsOf(u128 v)
{
    if (v == 0)
        return "0";
    std::string s;
    while (v) {
        s.push_back(char('0' + int(v % 10)));
        v /= 10;
    }
    return {s.rbegin(), s.rend()};
}

} // namespace

Decimal::Decimal(int64_t value)
{
    m_negative = value < 0;
    m_mantissa = value < 0 ? u128(-(value + 1)) + 1 : u128(value);
    normalize();
}

Decimal Decimal::fromUnsigned(uint64_t value)
{
    Decimal d;
    d.m_mantissa = value;
    d.normalize();
    return d;
}

std::optional<Decimal> Decimal::fromString(std::string_view text)
{
    size_t i = 0;
    Decimal d;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        d.m_negative = text[i] == '-';
        ++i;
    }
    u128 mantissa = 0;
    int digitsKept = 0;
    long exponent = 0;
    bool anyDigit = false;
    bool roundUp = false;
    bool roundDecided = false;
    auto takeDigit = [&](int digit, bool afterPoint) {
        anyDigit = true;
        if (digitsKept == 0 && digit == 0) {
            if (afterPoint)
                --exponent;
            return;
        }
        if (digitsKept < MaxDigits) {
            mantissa = mantissa * 10 + u128(digit);
            ++digitsKept;
            if (afterPoint)
                --exponent;
        } else {
            if (!roundDecided) {
                roundUp = digit >= 5;
                roundDecided = true;
            }
            if (!afterPoint)
                ++exponent;
        }
    };
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        takeDigit(text[i] - '0', false);
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            takeDigit(text[i] - '0', true);
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negExp = text[i] == '-';
            ++i;
        }
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        long e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            e = std::min(e * 10 + (text[i] - '0'), 100000L);
        exponent += negExp ? -e : e;
    }
    if (i != text.size())
        return std::nullopt;
    if (roundUp) {
        ++mantissa;
        if (mantissa > kMaxMantissa) {
            mantissa /= 10;
            ++exponent;
        }
    }
    d.m_mantissa = mantissa;
    if (mantissa == 0)
        exponent = 0;
    // Bring the exponent into range where the digits allow it.
    while (exponent > MaxExponent && d.m_mantissa != 0 && d.m_mantissa * 10 <= kMaxMantissa) {
        d.m_mantissa *= 10;
        --exponent;
    }
    while (exponent < MinExponent && d.m_mantissa != 0) {
        bool up = d.m_mantissa % 10 >= 5;
        d.m_mantissa = d.m_mantissa / 10 + (up ? 1 : 0);
        ++exponent;
    }
    if (d.m_mantissa == 0)
        exponent = 0;
    if (exponent > MaxExponent) {
        // Trailing zeros may still bring it down after compaction.
        Decimal probe = d;
        probe.m_exponent = 0;
        probe.normalize();
        long shifted = exponent + probe.m_exponent;
        if (shifted > MaxExponent)
            return notANumber();
        exponent = shifted - probe.m_exponent;
    }
    d.m_exponent = int(exponent);
    d.normalize();
    if (d.m_exponent > MaxExponent)
        return notANumber();
    return d;
}

void Decimal::normalize()
{
    if (m_nan)
        return;
    if (m_mantissa == 0) {
        m_exponent = 0;
        m_negative = false;
        return;
    }
    while (m_mantissa % 10 == 0 && m_exponent < MaxExponent) {
        m_mantissa /= 10;
        ++m_exponent;
    }
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return notANumber();
    char buf[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    return fromString(buf).value_or(notANumber());
}

bool Decimal::isInteger() const
{
    return !m_nan && (m_mantissa == 0 || m_exponent >= 0);
}

double Decimal::doubleValue() const
{
    if (m_nan)
        return std::numeric_limits<double>::quiet_NaN();
    std::string s =
        std::string(isNegative() ? "-" : "") + digitsOf(m_mantissa) + "e" + std::to_string(m_exponent);
    return std::strtod(s.c_str(), nullptr);
}

int64_t Decimal::int64Value() const
{
    if (m_nan || m_mantissa == 0)
        return 0;
    u128 magnitude = m_mantissa;
    if (m_exponent < 0) {
        magnitude = -m_exponent > MaxDigits ? 0 : magnitude / pow10(-m_exponent);
    } else {
        for (int i = 0; i < m_exponent; ++i) {
            if (magnitude > (u128(1) << 64))
                break;
            magnitude *= 10;
        }
    }
    if (m_negative) {
        if (magnitude > u128(std::numeric_limits<int64_t>::max()) + 1)
            return std::numeric_limits<int64_t>::min();
        return int64_t(-(Int128)magnitude);
    }
    if (magnitude > u128(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return int64_t(magnitude);
}

uint64_t Decimal::uint64Value() const
{
    if (isNegative())
        return uint64_t(int64Value());
    if (m_nan || m_mantissa == 0)
        return 0;
    u128 magnitude = m_mantissa;
    if (m_exponent < 0) {
        magnitude = -m_exponent > MaxDigits ? 0 : magnitude / pow10(-m_exponent);
    } else {
        for (int i = 0; i < m_exponent; ++i) {
            if (magnitude > (u128(1) << 64))
                break;
            magnitude *= 10;
        }
    }
    if (magnitude > u128(std::numeric_limits<uint64_t>::max()))
        return std::numeric_limits<uint64_t>::max();
    return uint64_t(magnitude);
}

std::string Decimal::toString() const
{
    if (m_nan)
        return "NaN";
    std::string digits = digitsOf(m_mantissa);
    std::string out = isNegative() ? "-" : "";
    if (m_mantissa == 0)
        return "0";
    if (m_exponent >= 0) {
        out += digits;
        out.append(size_t(m_exponent), '0');
        return out;
    }
    long pointAt = long(digits.size()) + m_exponent;
    if (pointAt > 0) {
        out += digits.substr(0, size_t(pointAt));
        out += '.';
        out += digits.substr(size_t(pointAt));
    } else {
        out += "0.";
        out.append(size_t(-pointAt), '0');
        out += digits;
    }
    return out;
}

std::partial_ordering Decimal::operator<=>(const Decimal& other) const
{
    if (m_nan || other.m_nan)
        return std::partial_ordering::unordered;
    bool negA = isNegative(), negB = other.isNegative();
    if (m_mantissa == 0 && other.m_mantissa == 0)
        return std::partial_ordering::equivalent;
    if (negA != negB)
        return negA ? std::partial_ordering::less : std::partial_ordering::greater;
    // Compare magnitudes, then flip for negatives.
    std::string da = digitsOf(m_mantissa), db = digitsOf(other.m_mantissa);
    std::strong_ordering mag = std::strong_ordering::equal;
    if (m_mantissa == 0 || other.m_mantissa == 0) {
        mag = m_mantissa == 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
        long orderA = long(da.size()) + m_exponent, orderB = long(db.size()) + other.m_exponent;
        if (orderA != orderB) {
            mag = orderA <=> orderB;
        } else {
            size_t n = std::max(da.size(), db.size());
            da.resize(n, '0');
            db.resize(n, '0');
            int c = da.compare(db);
            mag = c <=> 0;
        }
    }
    if (mag == std::strong_ordering::equal)
        return std::partial_ordering::equivalent;
    bool less = mag == std::strong_ordering::less;
    if (negA)
        less = !less;
    return less ? std::partial_ordering::less : std::partial_ordering::greater;
}

bool Decimal::operator==(const Decimal& other) const
{
    return (*this <=> other) == std::partial_ordering::equivalent;
}

} // namespace Foundation
