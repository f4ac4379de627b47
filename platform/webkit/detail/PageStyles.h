// A page's style sheets: the text of its <style> elements, the sheets its
// <link rel="stylesheet"> elements name and the sheets those import, fetched through the page
// (each address once, whatever links or imports name it again, and read on a worker thread),
// and the cascade made from
// them in document order for the page's view. Fetched sheets count against the page's document
// size limit: past it a sheet is refused and the console says so. An @import that leads back
// to a sheet on its own chain is cut, as is a chain or a tree of imports past a few dozen
// levels or a thousand sheets, each with a console line. Main thread only.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/detail/StyleResolver.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace WebKit {

class Document;
class Element;

class PageStyles {
public:
    // A sheet's text with its hash, taken once: a <style> sheet's text is looked up in two maps
    // each time the cascade is made, and a large sheet's hash costs as much as a copy of it.
    struct TextKey {
        std::string_view text;
        size_t hash;
    };
    struct HashedText {
        std::string text;
        size_t hash;
    };
    struct HashedTextHash {
        using is_transparent = void;
        size_t operator()(const TextKey& key) const { return key.hash; }
        size_t operator()(const HashedText& key) const { return key.hash; }
    };
    struct HashedTextEqual {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return a.hash == b.hash && std::string_view(a.text) == std::string_view(b.text);
        }
    };
    using SheetsByText = std::unordered_map<HashedText, std::shared_ptr<const detail::CssSheet>,
                                            HashedTextHash, HashedTextEqual>;

    struct Client {
        // Fetches a sheet; `done` gets the body or nothing, and a token that holds the page's load
        // event until the last copy of it is gone (the sheet is read and its imports asked for).
        std::function<void(const std::string& url,
                           std::function<void(std::optional<std::string>, std::shared_ptr<void> hold)> done)>
            fetch;
        std::function<void(std::string_view level, std::string_view text)> console;
        // A sheet arrived: the page's style changed.
        std::function<void()> changed;
    };

    PageStyles(Client client, size_t byteLimit);

    // Starts loading the sheet of a <link> element if it names one (rel="stylesheet", an
    // href that resolves against `documentURL`).
    void linkChanged(const Element& link, const std::string& documentURL);
    // The cascade for the document as it is now, at the view's size: made again after
    // invalidate(). Matching author rules stops at `deadline` (StyleResolver).
    const detail::StyleResolver& resolver(const Document& document, CoreGraphics::Size viewport,
                                          std::optional<std::chrono::steady_clock::time_point> deadline);
    void invalidate();
    // Every cascade made from now on adjusts the styles it resolves through `animator`.
    void setAnimator(detail::StyleAnimator* animator)
    {
        m_animator = animator;
        if (m_resolver)
            m_resolver->setAnimator(animator);
    }
    // Says on the console (once) when the cascade's time limit cut the matching short.
    void reportIfCut();

private:
    void load(const std::string& url);
    // Asks for the sheets `sheet` (at `url`) imports, before the cascade needs them.
    void loadImports(const detail::CssSheet& sheet, const std::string& url);
    void warnOnce(const std::string& text);
    std::shared_ptr<const detail::CssSheet> parse(TextKey text);
    // Adds `sheet` to the cascade after the sheets it imports, without recursion.
    void addWithImports(detail::StyleResolver& resolver, std::shared_ptr<const detail::CssSheet> sheet,
                        const std::string& url, CoreGraphics::Size viewport, size_t& added);

    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // for what workers hand back
    Client m_client;
    size_t m_byteLimit;
    size_t m_bytes = 0;
    // By absolute address; null while loading, or when the sheet could not be had.
    std::unordered_map<std::string, std::shared_ptr<const detail::CssSheet>> m_fetched;
    // <style> texts read before, by their text.
    SheetsByText m_inline;
    std::unordered_set<std::string> m_warned;
    std::optional<detail::StyleResolver> m_resolver;
    detail::StyleAnimator* m_animator = nullptr;
    // A sheet came (or the page changed) while the cascade was being made: make it again next time.
    bool m_building = false;
    bool m_stale = false;
};

} // namespace WebKit
