#include "platform/foundation/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace Foundation {

struct RegularExpression::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// A matcher of the pattern on the text; ICU matchers keep state, so each call makes its own.
std::unique_ptr<icu::RegexMatcher> matcherFor(const icu::RegexPattern& pattern,
                                              const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

std::string toUTF8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

RegularExpression::RegularExpression(std::string pattern, std::unique_ptr<Impl> impl)
    : m_pattern(std::move(pattern)), m_impl(std::move(impl))
{
}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<RegularExpression>
RegularExpression::regularExpressionWithPattern(std::string_view pattern, RegularExpressionOptions options,
                                                ErrorPtr* error)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    uint32_t flags = (options & RegularExpressionCaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
    auto impl = std::make_unique<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))), flags,
        parseError, status));
    if (U_FAILURE(status) || !impl->pattern) {
        if (error)
            *error = Error::create("NSCocoaErrorDomain", 2048);
        return nullptr;
    }
    return std::make_shared<RegularExpression>(std::string(pattern), std::move(impl));
}

size_t RegularExpression::numberOfMatchesInString(std::string_view text) const
{
    icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    auto matcher = matcherFor(*m_impl->pattern, subject);
    size_t count = 0;
    while (matcher && matcher->find())
        ++count;
    return count;
}

std::string RegularExpression::stringByReplacingMatchesInString(std::string_view text,
                                                                std::string_view replacementTemplate) const
{
    icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    auto matcher = matcherFor(*m_impl->pattern, subject);
    if (!matcher)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result =
        matcher->replaceAll(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                replacementTemplate.data(), int32_t(replacementTemplate.size()))),
                            status);
    return U_SUCCESS(status) ? toUTF8(result) : std::string(text);
}

} // namespace Foundation
