#include "platform/foundation/StringSearch.h"

#include "platform/foundation/detail/Folding.h"

namespace Foundation {

StringSearch::StringSearch(std::string_view needle, unsigned options) : m_options(options)
{
    detail::FoldedText folded;
    detail::foldText(needle, options, folded);
    m_needle = std::move(folded.text);
}

Range StringSearch::rangeIn(std::string_view haystack) const
{
    if (m_needle.empty() || haystack.empty())
        return {};
    thread_local detail::FoldedText folded;
    detail::foldText(haystack, m_options, folded);
    return detail::findFolded(folded, m_needle, m_options);
}

bool StringSearch::foundIn(std::string_view haystack) const
{
    if (m_needle.empty() || haystack.empty())
        return false;
    // Where each character folded to one unit, every unit starts a character, so any match of
    // the units is one of whole characters. Others need the full search.
    thread_local std::u16string units;
    if (!detail::foldUnits(haystack, m_options, units))
        return rangeIn(haystack).found();
    const std::u16string_view text(units);
    if (m_options & AnchoredSearch)
        return m_options & BackwardsSearch ? text.ends_with(m_needle) : text.starts_with(m_needle);
    return text.find(m_needle) != std::u16string_view::npos;
}

} // namespace Foundation
