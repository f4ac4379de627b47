// What every room of one layout shares while it runs: the tree being written, the page's
// cascade and pictures, the fonts, the pool of computed styles, and the time and memory limits. A layout
// makes one, hands it to its rooms, and lets it go when the tree is done.
#pragma once

#include "platform/webkit/Element.h"
#include "platform/webkit/Layout.h"
#include "platform/webkit/detail/BoxStyle.h"
#include "platform/webkit/detail/LaidOut.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace WebKit::detail {

// The nodes the layout sees inside an element: its ::before, its children, its ::after.
class LaidOutChildren {
public:
    LaidOutChildren() = default;
    LaidOutChildren(const Node* before, const std::vector<std::shared_ptr<Node>>& nodes, const Node* after)
        : m_before(before), m_nodes(&nodes), m_after(after)
    {
    }
    size_t size() const { return (m_before ? 1 : 0) + (m_nodes ? m_nodes->size() : 0) + (m_after ? 1 : 0); }
    const Node& operator[](size_t index) const
    {
        if (m_before) {
            if (index == 0)
                return *m_before;
            --index;
        }
        return index < m_nodes->size() ? *(*m_nodes)[index] : *m_after;
    }

private:
    const Node* m_before = nullptr;
    const std::vector<std::shared_ptr<Node>>* m_nodes = nullptr;
    const Node* m_after = nullptr;
};

class LayoutContext {
public:
    using Float = CoreGraphics::Float;

    LayoutContext(LaidOut& tree, const Layout::PictureSource& pictures, const StyleResolver& styles,
                  std::optional<std::chrono::milliseconds> timeLimit, size_t memoryLimit = SIZE_MAX,
                  const Layout::ElementPictureSource* elementPictures = nullptr);

    LaidOut& tree() { return m_tree; }
    StylePool& pool() { return m_pool; }

    // The element's style, its computed values written into `computed` (a ::before or ::after
    // is styled by its own rules, what its content shows inherits all).
    BoxStyle styleOf(const Element& element, const BoxStyle& parent, ComputedStyle& computed)
    {
        BoxStyle style = sharedStyleOf(element, parent, computed);
        if (style.computed != &computed) {
            computed = *style.computed;
            style.computed = &computed;
        }
        return style;
    }
    // The same, but where an earlier element of the layout has the same computed values (the
    // same rules under a parent of the same inherited values), the answer's `computed` points to
    // those, which the layout keeps to its end, and `computed` is left as it was: for the ways
    // that read an element's values through its BoxStyle alone.
    BoxStyle sharedStyleOf(const Element& element, const BoxStyle& parent, ComputedStyle& computed)
    {
        if (isGenerated(element))
            return generatedStyleOf(element, parent, computed);
        return resolveBoxStyle(element, parent, m_styles, computed, m_fonts, m_ancestors, &m_shared);
    }
    // The element's children as the layout sees them: with its ::before and ::after boxes, made
    // once per layout, where its style gives them content.
    LaidOutChildren childrenOf(const Element& element, const BoxStyle& style)
    {
        if (!style.computed || (!style.computed->hasBefore() && !style.computed->hasAfter()))
            return {nullptr, element.children(), nullptr};
        return generatedChildrenOf(element, style);
    }
    // The width of a word in the style's font (nothing at font size 0), or in a face.
    Float measure(std::string_view word, const BoxStyle& style)
    {
        return style.fontSize <= 0 ? 0 : m_fonts.width(word, *style.face);
    }
    Float measureIn(std::string_view word, const FontFace& face) { return m_fonts.width(word, face); }
    // The width of a space between words in a face.
    Float measureSpace(const FontFace& face) { return m_fonts.spaceWidth(face); }
    // The face form controls write in.
    const FontFace& controlFace() const { return m_controlFace; }
    // The picture the page has for a url, or null.
    std::shared_ptr<Picture> picture(const std::string& url) const
    {
        return m_pictures ? m_pictures(url) : nullptr;
    }
    // The picture an <img> element's src or a <video>'s poster names, or the one an inline <svg>
    // draws (of `style`'s colour: the first ask of a layout gives it, the later ones find what it
    // made); or null.
    std::shared_ptr<Picture> pictureOf(const Element& element, const BoxStyle* style = nullptr);

    // Adds the element's box under `parent`, with its look, clip and stacking facts from its
    // style. `styled` false: the box of an element past the styled depth, which paints nothing
    // of its own.
    int addBox(const Element& element, int parent, int depth, bool block, const BoxStyle& style,
               bool styled = true);

    // A line's text of `bytes` went into the tree (it counts against the memory limit).
    void countText(size_t bytes) { m_textBytes += bytes; }

    // Whether the time limit has passed or the tree holds as much as it may: the rest of the
    // document is left out. The clock and the tree's size are read every few steps (a node, a
    // word).
    bool cutShort()
    {
        if (!m_tree.complete)
            return true;
        if (++m_steps % 64 != 0)
            return false;
        size_t held = m_tree.boxes.capacity() * sizeof(LaidOut::Box) +
                      m_tree.texts.capacity() * sizeof(LaidOut::TextRun) + m_textBytes;
        if (held <= m_memoryLimit && (!m_deadline || std::chrono::steady_clock::now() < *m_deadline))
            return false;
        m_tree.complete = false;
        return true;
    }

private:
    std::optional<LaidOut::Look> lookOf(const BoxStyle& style) const;
    // Whether a box of that look paints anything of its own.
    static bool paints(const LaidOut::Look& look);
    // What the layout makes for generated content: elements of no document whose tag starts
    // with a colon, which no parsed element has.
    static bool isGenerated(const Element& element)
    {
        const std::string& tag = element.tagName();
        return !tag.empty() && tag[0] == ':';
    }
    BoxStyle generatedStyleOf(const Element& element, const BoxStyle& parent, ComputedStyle& computed);
    LaidOutChildren generatedChildrenOf(const Element& element, const BoxStyle& style);

    // An element's ::before and ::after (null where it has none), and what each stands for.
    struct Generated {
        std::shared_ptr<Element> before, after;
    };
    struct GeneratedFor {
        const Element* host;
        bool after;
    };
    std::unordered_map<const Element*, Generated> m_generated;
    std::unordered_map<const Element*, GeneratedFor> m_generatedHosts;

    LaidOut& m_tree;
    const Layout::PictureSource& m_pictures;
    const Layout::ElementPictureSource* m_elementPictures;
    std::unordered_map<const Element*, std::shared_ptr<Picture>> m_elementPicturesMade;
    const StyleResolver& m_styles;
    StylePool m_pool;
    // What is learnt of the elements' ancestors: the document stays as it is while it is laid out.
    StyleResolver::Ancestors m_ancestors;
    // The styles elements of the layout share (sharedStyleOf points into it).
    SharedStyles m_shared;
    FontCache& m_fonts = FontCache::forLayout();
    const FontFace& m_controlFace;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    size_t m_memoryLimit;
    size_t m_textBytes = 0; // of the lines laid out
    unsigned m_steps = 0;
};

} // namespace WebKit::detail
