// The markers list items show before their first line: a bullet (disc, circle, square) or the
// item's number written in the list's style (decimal, with a leading zero, letters, roman
// numerals) and a full stop. Items are numbered among the list items beside them, from the
// list's start (an <ol start>) or from an item's own value (<li value>). A layout numbers the
// items of a list in document order, so each item costs one step from the one before it.
//
//     ListMarkers markers;
//     std::string text = markers.markerFor(item, "decimal"); // "3."
#pragma once

#include <string>
#include <string_view>

namespace WebKit {
class Element;
class Node;
} // namespace WebKit

namespace WebKit::detail {

// The marker of the item numbered `number` in the style `type` (a list-style-type keyword);
// empty for none.
std::string listMarkerText(std::string_view type, int number);

class ListMarkers {
public:
    std::string markerFor(const Element& item, std::string_view type);

private:
    int numberOf(const Element& item);
    bool countTo(const Element& item, size_t from);

    const Node* m_list = nullptr;
    const Element* m_last = nullptr; // the item numbered last, in m_list
    size_t m_next = 0;               // the place after it among m_list's children
    int m_number = 0;
};

} // namespace WebKit::detail
