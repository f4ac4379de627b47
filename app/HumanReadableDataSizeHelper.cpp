#include "app/HumanReadableDataSizeHelper.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NumberFormatter.h"

#include <array>

namespace {

constexpr std::array<const char*, 9> SiPrefixes = {"", "к", "м", "г", "T", "P", "E", "Z", "Y"};
constexpr std::array<const char*, 9> BinaryPrefixes = {"", "ki", "Mi", "Gi", "Ti", "Pi", "Ei", "Zi", "Yi"};
// From this prefix ("г" or "Gi") on, sizes keep two fraction digits.
constexpr size_t FirstFractionalPrefix = 3;

} // namespace

std::string HumanReadableDataSizeHelper::humanReadableSizeFromBytes(const Foundation::Value& bytes,
                                                                    bool useSiPrefixes, bool useSiMultiplier)
{
    const auto& prefixes = useSiPrefixes ? SiPrefixes : BinaryPrefixes;
    const double divisor = useSiMultiplier ? 1000.0 : 1024.0;
    double size = bytes.doubleValue();
    size_t prefix = 0;
    while (size >= divisor && prefix + 1 < prefixes.size()) {
        size /= divisor;
        ++prefix;
    }
    Foundation::NumberFormatter formatter;
    formatter.setNumberStyle(Foundation::NumberFormatter::Style::Decimal);
    formatter.setMaximumFractionDigits(prefix < FirstFractionalPrefix ? 0 : 2);
    return Foundation::format("%@ %@%@", formatter.stringFromNumber(size), prefixes[prefix], "б");
}

std::string HumanReadableDataSizeHelper::humanReadableSizeFromBytes(const Foundation::Value& bytes)
{
    return humanReadableSizeFromBytes(bytes, false, false);
}
