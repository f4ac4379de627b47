#include "platform/webkit/detail/ListMarkers.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Element.h"

#include <array>
#include <optional>

namespace WebKit::detail {

namespace {

std::string romanNumeral(int number, bool upper)
{
    static const std::array<std::pair<int, const char*>, 13> parts = {{{1000, "m"},
                                                                       {900, "cm"},
                                                                       {500, "d"},
                                                                       {400, "cd"},
                                                                       {100, "c"},
                                                                       {90, "xc"},
                                                                       {50, "l"},
                                                                       {40, "xl"},
                                                                       {10, "x"},
                                                                       {9, "ix"},
                                                                       {5, "v"},
                                                                       {4, "iv"},
                                                                       {1, "i"}}};
    std::string text;
    for (const auto& [value, letters] : parts)
        for (; number >= value; number -= value)
            text += letters;
    if (upper)
        for (char& c : text)
            c = char(c - 'a' + 'A');
    return text;
}

// a, b, … z, aa, ab, …: each place of 26 letters, with no zero.
std::string alphabeticNumeral(int number, bool upper)
{
    std::string text;
    for (; number > 0; number = (number - 1) / 26)
        text.insert(text.begin(), char((upper ? 'A' : 'a') + (number - 1) % 26));
    return text;
}

// An item's own number, from its value attribute.
std::optional<int> ownNumberOf(const Element& item)
{
    const std::string* value = item.attributeValue("value");
    return value ? std::optional<int>(Foundation::intValue(*value)) : std::nullopt;
}

} // namespace

std::string listMarkerText(std::string_view type, int number)
{
    if (type == "none")
        return {};
    if (type == "disc")
        return "\u2022";
    if (type == "circle")
        return "\u25E6";
    if (type == "square")
        return "\u25AA";
    bool upper = type.starts_with("upper");
    std::string text;
    if ((type == "lower-roman" || type == "upper-roman") && number > 0 && number < 4000)
        text = romanNumeral(number, upper);
    else if ((type.ends_with("-alpha") || type.ends_with("-latin")) && number > 0)
        text = alphabeticNumeral(number, upper);
    else if (type == "decimal-leading-zero" && number >= 0 && number < 10)
        text = std::string("0") + std::to_string(number);
    else
        text = std::to_string(number);
    return text + ".";
}

std::string ListMarkers::markerFor(const Element& item, std::string_view type)
{
    if (type == "none")
        return {};
    return listMarkerText(type, numberOf(item));
}

int ListMarkers::numberOf(const Element& item)
{
    const Node* list = item.parent();
    if (!list)
        return ownNumberOf(item).value_or(1);
    const auto& children = list->children();
    bool after =
        list == m_list && m_next > 0 && m_next <= children.size() && children[m_next - 1].get() == m_last;
    if (!after || !countTo(item, m_next)) {
        m_number = 0;
        if (list->isElement())
            if (const std::string* start = static_cast<const Element*>(list)->attributeValue("start"))
                m_number = Foundation::intValue(*start) - 1;
        countTo(item, 0);
    }
    return m_number;
}

// Counts the items among the list's children from `from` to `item`; false when `item` is not
// among them (it comes before `from`).
bool ListMarkers::countTo(const Element& item, size_t from)
{
    const auto& children = item.parent()->children();
    int number = m_number;
    for (size_t i = from; i < children.size(); ++i) {
        const Node* node = children[i].get();
        if (node->isElement() && static_cast<const Element*>(node)->hasTag("li"))
            number = ownNumberOf(static_cast<const Element&>(*node)).value_or(number + 1);
        if (node == &item) {
            m_list = item.parent();
            m_last = &item;
            m_next = i + 1;
            m_number = number;
            return true;
        }
    }
    return false;
}

} // namespace WebKit::detail
