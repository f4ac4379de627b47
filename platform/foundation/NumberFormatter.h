// Turns numbers into text and back by the conventions of a locale. The decimal style uses
// the locale's grouping and decimal separators ("1 023,5" in Russian) and rounds half to
// even at the maximum fraction digits (3 unless set); the plain style ("none") writes
// whole numbers without grouping. A new formatter takes the current locale. Reading is
// strict: the whole text must be a number. Not safe to share between threads without a lock.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

class NumberFormatter {
public:
    enum class Style { None, Decimal };

    NumberFormatter();
    ~NumberFormatter();
    NumberFormatter(NumberFormatter&&) noexcept;
    NumberFormatter& operator=(NumberFormatter&&) noexcept;

    Style numberStyle() const { return m_style; }
    // Also resets the fraction digits to the style's own.
    void setNumberStyle(Style style);
    const std::string& localeIdentifier() const { return m_locale; }
    void setLocale(std::string identifier);
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits);
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    void setMinimumFractionDigits(int digits);

    std::string stringFromNumber(double number);
    std::string stringFromNumber(const Value& number);
    // A whole number that fits 64 bits comes back as an integer ('q'), any other as a
    // real; nothing when the text is not entirely a number.
    std::optional<Value> numberFromString(std::string_view text);

private:
    struct Engine;
    Engine& engine();

    Style m_style = Style::None;
    std::string m_locale;
    int m_maximumFractionDigits = 0;
    int m_minimumFractionDigits = 0;
    std::unique_ptr<Engine> m_engine;
};

} // namespace Foundation
