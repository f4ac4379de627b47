// Turns HTML text into document nodes, as a browser's parser does (gumbo underneath): a
// whole page into a document, which always gets its html, head and body, or a piece of
// markup into a fragment as if it were the content of an element (innerHTML, and what
// document.write adds while a page loads). Entities are decoded, broken UTF-8 and NUL
// bytes become replacement characters or go as the HTML rules say, comments are kept,
// <template> content becomes the template's children and svg/math elements are plain
// elements. Markup nesting deeper than 256 levels is flattened (its deeper start tags are
// dropped, their content kept), which keeps hostile pages from taking unbounded time or
// stack. The parser's own working memory is bounded too (markup of a few kilobytes can make
// the tree builder copy formatting elements without end): a parse that would need more, or
// whose caller asks it to stop, is cut off and gives nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

class Document;
class DocumentFragment;
class Element;

// The parser's working memory, at most: about 150,000 elements' worth, far beyond any page the
// document size limit lets in, while a parse that reaches it takes well under a second.
inline constexpr size_t MaximumParserMemory = 32u << 20;

struct ParseLimits {
    size_t memoryBytes = MaximumParserMemory;
    // Asked every thousand or so allocations; true cuts the parse off (a script's time ran out).
    std::function<bool()> stop;
};

class Node;

// A whole page parsed and not yet built (parseDocument's first half): a page's loading makes
// its nodes one at a time as it takes them, so a large page is built in slices between other
// work. The parse may run on any thread (it touches nothing but its text); building belongs to
// the document's thread.
class ParsedPage {
public:
    explicit ParsedPage(std::string html, const ParseLimits& limits = {});
    ~ParsedPage();
    ParsedPage(const ParsedPage&) = delete;
    ParsedPage& operator=(const ParsedPage&) = delete;

    // False when the parse was cut off: the page then is an empty html, head and body.
    bool isWhole() const { return m_whole; }
    // A place in the parsed tree: one node with everything inside it.
    using Place = const void*;
    std::vector<Place> topLevel() const;
    // The node at `place`, made for `document` without what lies inside it, whose places go
    // into `inside` (a script comes whole, its text inside it); null for a place that is no
    // node of its own (an element the tree builder made without a name), whose content, in
    // `inside`, takes its place.
    std::shared_ptr<Node> build(Place place, Document& document, std::vector<Place>& inside) const;

private:
    struct Tree;
    std::string m_html; // what the tree points into
    std::unique_ptr<Tree> m_tree;
    bool m_whole = true;
};

class HtmlParser {
public:
    using Limits = ParseLimits;
    static constexpr size_t MaximumWorkingMemory = MaximumParserMemory;

    // Replaces the document's children with the parsed page. The observer hears of each
    // top-level node once, when its whole subtree is built. False when the parse was cut off:
    // the document then holds an empty html, head and body.
    static bool parseDocument(std::string_view html, Document& document, const Limits& limits = {});
    // `html` parsed in the context of `context` (its tag decides how: a <tr> context takes
    // cells, a <script> or <textarea> context takes text), as nodes of its document; null when
    // the parse was cut off.
    static std::shared_ptr<DocumentFragment> parseFragment(std::string_view html, const Element& context,
                                                           const Limits& limits = {});
};

} // namespace WebKit
