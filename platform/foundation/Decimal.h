// A base-10 number with up to 38 significant digits and an exponent of -128..127, as the
// platform's decimal numbers are: the JSON parser makes one of every integer too long for
// 64 bits and of every number with a fraction or exponent, so no digit is lost on the way
// through the parser and the writer.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

// 128-bit integers (a compiler extension; the marker keeps pedantic warnings quiet).
__extension__ typedef unsigned __int128 UInt128;
__extension__ typedef __int128 Int128;

class Decimal {
public:
    static constexpr int MaxDigits = 38;
    static constexpr int MinExponent = -128;
    static constexpr int MaxExponent = 127;

    Decimal() = default;
    Decimal(int64_t value);
    static Decimal fromUnsigned(uint64_t value);
    // mantissa × 10^exponent, negated when asked; not a number when the exponent lies
    // outside -128..127.
    static Decimal fromMantissa(uint64_t mantissa, int exponent, bool negative);
    // Parses "[-+]digits[.digits][(e|E)[-+]digits]"; the whole text must be a number.
    // Digits beyond 38 are rounded away (half up); an exponent out of range is not a number.
    static std::optional<Decimal> fromString(std::string_view text);
    // The closest decimal of at most 17 significant digits (shortest that reads back).
    static Decimal fromDouble(double value);
    static Decimal notANumber();

    bool isNaN() const { return m_nan; }
    bool isNegative() const { return m_negative && m_mantissa != 0; }
    bool isZero() const { return !m_nan && m_mantissa == 0; }
    // True when the value has no fractional part.
    bool isInteger() const;

    UInt128 mantissa() const { return m_mantissa; }
    int exponent() const { return m_exponent; }

    double doubleValue() const;
    // Truncates toward zero; saturates outside the range.
    int64_t int64Value() const;
    uint64_t uint64Value() const;

    // Plain digits with a "." where needed and a leading "-" when negative, never an
    // exponent ("12345678901234567890123", "0.001", "1000"); "NaN" when not a number.
    std::string toString() const;

    std::partial_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const;

private:
    void normalize();

    UInt128 m_mantissa = 0;
    int m_exponent = 0;
    bool m_negative = false;
    bool m_nan = false;
};

// Inline: parsers make one for every number they read.
inline Decimal Decimal::fromMantissa(uint64_t mantissa, int exponent, bool negative)
{
    if (exponent < MinExponent || exponent > MaxExponent)
        return notANumber();
    // Trailing zeros go in 64 bits, which is cheaper than normalize's 128-bit division.
    while (mantissa != 0 && mantissa % 10 == 0 && exponent < MaxExponent) {
        mantissa /= 10;
        ++exponent;
    }
    Decimal d;
    d.m_mantissa = mantissa;
    d.m_exponent = mantissa == 0 ? 0 : exponent;
    d.m_negative = negative && mantissa != 0;
    return d;
}

inline Decimal Decimal::notANumber()
{
    Decimal d;
    d.m_nan = true;
    return d;
}

} // namespace Foundation
