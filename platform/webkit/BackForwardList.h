// The history of a web view's main frame: the pages it went to, in order, and where it is
// among them. A page a navigation commits goes after the current one (those ahead of it are
// dropped); a reload or a location.replace changes nothing here, and going back or forward
// only moves the current place once the page there has loaded again. Each item keeps what
// its page is loaded again from: the request, or the document the application gave and the
// address it stood at, and whether the application asked for it (a page that a link or a script
// went to is not the application's own, WebFrame::isStartedByOwnMainPage). A page's script adds
// entries of the page's own (history.pushState): going to one of them from another of that page
// moves within the page rather than loading it again. At most `Capacity` items are kept (the
// oldest go first).
#pragma once

#include "platform/network/URLRequest.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WebKit {

class BackForwardList {
public:
    struct Item {
        Foundation::URLRequestPtr request; // for a given document: its base URL (or about:blank)
        std::optional<std::string> document;
        std::string mimeType;
        std::string textEncodingName;
        bool byApplication = false;
        // An entry of one page's own (history.pushState and the entry it left): that page's
        // number in its frame (0 for an entry of no page's own), and the state it gave, as JSON.
        uint64_t page = 0;
        std::string state{};
    };

    static constexpr size_t Capacity = 100;

    void add(Item item);
    // A location.replace: the current item becomes this one (added when there is none).
    void replaceCurrent(Item item);
    // The item `offset` places from the current one (-1 back, 0 current, 1 forward), if any.
    const Item* itemAtOffset(int offset) const;
    bool canGoBack() const { return itemAtOffset(-1) != nullptr; }
    bool canGoForward() const { return itemAtOffset(1) != nullptr; }
    // Makes the item `offset` places away the current one (nothing when there is none).
    void moveBy(int offset);
    // The current item, to mark it as a page's own (null while empty).
    Item* currentItem() { return m_current < 0 ? nullptr : &m_items[size_t(m_current)]; }
    size_t count() const { return m_items.size(); }
    // -1 while empty.
    int currentIndex() const { return m_current; }

private:
    std::vector<Item> m_items;
    int m_current = -1;
};

} // namespace WebKit
