#include "platform/foundation/NumberFormatter.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/detail/ICUSupport.h"

#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include <cmath>

namespace Foundation {

struct NumberFormatter::Engine {
    std::unique_ptr<icu::NumberFormat> format;
};

NumberFormatter::NumberFormatter() : m_locale(Locale::currentLocaleIdentifier()) {}

NumberFormatter::~NumberFormatter() = default;
NumberFormatter::NumberFormatter(NumberFormatter&&) noexcept = default;
NumberFormatter& NumberFormatter::operator=(NumberFormatter&&) noexcept = default;

void NumberFormatter::setNumberStyle(Style style)
{
    m_style = style;
    m_maximumFractionDigits = style == Style::Decimal ? 3 : 0;
    m_minimumFractionDigits = 0;
    m_engine.reset();
}

void NumberFormatter::setLocale(std::string identifier)
{
    m_locale = std::move(identifier);
    m_engine.reset();
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    m_maximumFractionDigits = digits;
    if (m_minimumFractionDigits > digits)
        m_minimumFractionDigits = digits;
    m_engine.reset();
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    m_minimumFractionDigits = digits;
    if (m_maximumFractionDigits < digits)
        m_maximumFractionDigits = digits;
    m_engine.reset();
}

NumberFormatter::Engine& NumberFormatter::engine()
{
    if (!m_engine) {
        m_engine = std::make_unique<Engine>();
        UErrorCode err = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> format(
            icu::NumberFormat::createInstance(ICU::locale(m_locale), err));
        if (U_SUCCESS(err) && format) {
            format->setGroupingUsed(m_style == Style::Decimal);
            format->setMaximumFractionDigits(m_maximumFractionDigits);
            format->setMinimumFractionDigits(m_minimumFractionDigits);
            if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get()))
                decimal->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
            m_engine->format = std::move(format);
        }
    }
    return *m_engine;
}

std::string NumberFormatter::stringFromNumber(double number)
{
    Engine& e = engine();
    if (!e.format)
        return {};
    icu::UnicodeString text;
    e.format->format(number, text);
    return ICU::fromICU(text);
}

std::string NumberFormatter::stringFromNumber(const Value& number)
{
    if (number.isInteger() || number.isBool()) {
        Engine& e = engine();
        if (!e.format)
            return {};
        icu::UnicodeString text;
        e.format->format(int64_t(number.longLongValue()), text);
        return ICU::fromICU(text);
    }
    return stringFromNumber(number.doubleValue());
}

std::optional<Value> NumberFormatter::numberFromString(std::string_view text)
{
    Engine& e = engine();
    if (!e.format || text.empty())
        return std::nullopt;
    icu::UnicodeString input = ICU::toICU(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    e.format->parse(input, result, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    UErrorCode err = U_ZERO_ERROR;
    if (result.getType() == icu::Formattable::kLong || result.getType() == icu::Formattable::kInt64)
        return Value::number(result.getInt64(), 'q');
    double value = result.getDouble(err);
    if (U_FAILURE(err))
        return std::nullopt;
    if (std::trunc(value) == value && std::fabs(value) < 9.2e18)
        return Value::number(int64_t(value), 'q');
    return Value(value);
}

} // namespace Foundation
