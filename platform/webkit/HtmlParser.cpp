#include "platform/webkit/HtmlParser.h"

#include "platform/foundation/String.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/detail/HtmlNesting.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace WebKit {

namespace {

// Gumbo's memory for one parse, kept by the parse itself: a parse cut off halfway (gumbo
// cannot fail an allocation) is left by a jump back to where it began, and everything gumbo had
// allocated is freed at once. Only gumbo's C frames lie between the allocator and the jump's
// target, so nothing with a destructor is skipped. Gumbo makes a great many small blocks: they
// come from chunks, one free list per size, which is cheaper than the general allocator; larger
// ones are the allocator's, linked so that they can all be found.
class ParseArena {
public:
    explicit ParseArena(HtmlParser::Limits limits) : m_limits(std::move(limits)) {}
    ~ParseArena() { releaseAll(); }
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    static void* allocate(void* arena, size_t size)
    {
        auto& self = *static_cast<ParseArena*>(arena);
        bool stop = (++self.m_allocations % 1024 == 0 && self.m_limits.stop && self.m_limits.stop());
        if (stop || size > self.m_limits.memoryBytes - std::min(self.m_used, self.m_limits.memoryBytes))
            std::longjmp(self.m_escape, 1);
        self.m_used += size;
        Header* header = size <= LargestSmall ? self.takeSmall(size) : self.takeLarge(size);
        header->size = size;
        return header + 1;
    }

    static void release(void* arena, void* pointer)
    {
        if (!pointer)
            return;
        auto& self = *static_cast<ParseArena*>(arena);
        Header* header = static_cast<Header*>(pointer) - 1;
        self.m_used -= header->size;
        if (header->size <= LargestSmall) {
            // The freed block heads its size's list (the link lives where the data was).
            auto& list = self.m_free[classOf(header->size)];
            *static_cast<Header**>(pointer) = list;
            list = header;
            return;
        }
        auto* large = reinterpret_cast<Large*>(header) - 1;
        (large->previous ? large->previous->next : self.m_large) = large->next;
        if (large->next)
            large->next->previous = large->previous;
        std::free(large);
    }

    void releaseAll()
    {
        for (void* chunk : m_chunks)
            std::free(chunk);
        m_chunks.clear();
        while (m_large) {
            Large* next = m_large->next;
            std::free(m_large);
            m_large = next;
        }
        m_free.fill(nullptr);
        m_cursor = m_end = nullptr;
        m_used = 0;
    }

    std::jmp_buf& escape() { return m_escape; }

private:
    // Every block has its size in front, keeping what follows aligned for any type.
    struct alignas(alignof(std::max_align_t)) Header {
        size_t size;
    };
    struct alignas(alignof(std::max_align_t)) Large {
        Large* previous;
        Large* next;
    };
    static constexpr size_t Step = sizeof(Header);
    static constexpr size_t LargestSmall = 512;
    static constexpr size_t ChunkBytes = 64u << 10;

    // A freed block holds its list's link: every block has room for one.
    static size_t classOf(size_t size) { return std::max<size_t>(1, (size + Step - 1) / Step); }

    Header* takeSmall(size_t size)
    {
        size_t kind = classOf(size);
        if (Header* reused = m_free[kind]) {
            m_free[kind] = *reinterpret_cast<Header**>(reused + 1);
            return reused;
        }
        size_t bytes = Step + kind * Step;
        if (size_t(m_end - m_cursor) < bytes) {
            m_cursor = static_cast<char*>(std::malloc(ChunkBytes));
            if (!m_cursor)
                std::longjmp(m_escape, 1);
            m_chunks.push_back(m_cursor);
            m_end = m_cursor + ChunkBytes;
        }
        auto* header = reinterpret_cast<Header*>(m_cursor);
        m_cursor += bytes;
        return header;
    }

    Header* takeLarge(size_t size)
    {
        auto* large = static_cast<Large*>(std::malloc(sizeof(Large) + sizeof(Header) + size));
        if (!large)
            std::longjmp(m_escape, 1);
        large->previous = nullptr;
        large->next = m_large;
        if (m_large)
            m_large->previous = large;
        m_large = large;
        return reinterpret_cast<Header*>(large + 1);
    }

    HtmlParser::Limits m_limits;
    std::array<Header*, LargestSmall / Step + 1> m_free{};
    std::vector<void*> m_chunks;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    Large* m_large = nullptr;
    size_t m_used = 0;
    unsigned m_allocations = 0;
    std::jmp_buf m_escape;
};

// Gumbo's parse in the arena; null when it was cut off (the arena then holds nothing). No
// object with a destructor lives in this frame, so the jump back into it skips none.
GumboOutput* parseInArena(const GumboOptions* options, ParseArena* arena, std::string_view html)
{
    if (setjmp(arena->escape()) != 0) {
        arena->releaseAll();
        return nullptr;
    }
    return gumbo_parse_with_options(options, html.data(), html.size());
}

const GumboVector* childrenOf(const GumboNode& node)
{
    return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE ? &node.v.element.children
                                                                               : nullptr;
}

bool isHtmlElement(const GumboNode& node, GumboTag tag)
{
    return node.type == GUMBO_NODE_ELEMENT && node.v.element.tag == tag &&
           node.v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

// A gumbo parse of `html` (after the nesting bound), freed with the object. With `setAside`,
// the contents of <style> and <script> elements are left out of what gumbo reads
// (detail::setAsideRawText) and handed back by setAsideFor.
class GumboParse {
public:
    GumboParse(std::string_view html, GumboTag fragmentContext, const HtmlParser::Limits& limits,
               bool setAside = false)
        : m_arena(limits)
    {
        std::vector<detail::RawTextElement> rawText;
        if (auto limited =
                detail::limitHtmlNesting(html, detail::kMaximumHtmlNesting, setAside ? &rawText : nullptr)) {
            m_limited = std::move(*limited);
            html = m_limited;
            if (setAside) { // where they stand in the text gumbo reads
                rawText.clear();
                detail::limitHtmlNesting(html, detail::kMaximumHtmlNesting, &rawText);
            }
        }
        m_options = kGumboDefaultOptions;
        // Every recorded error copies the stack of open elements: a deep hostile page would
        // cost time and memory with the square of its depth for errors nobody reads.
        m_options.max_errors = 0;
        m_options.fragment_context = fragmentContext;
        m_options.allocator = &ParseArena::allocate;
        m_options.deallocator = &ParseArena::release;
        m_options.userdata = &m_arena;
        if (setAside)
            if (auto taken = detail::setAsideRawText(html, rawText)) {
                m_setAside = std::move(*taken);
                m_output = parseInArena(&m_options, &m_arena, m_setAside.text);
                // Cut off, the whole markup would have been cut off too: it takes more.
                if (!m_output || eachSetAsideElementMade())
                    return;
                m_arena.releaseAll();
                m_setAside = {};
            }
        m_output = parseInArena(&m_options, &m_arena, html);
    }
    // Everything gumbo made for the parse is the arena's, freed whole with it: walking the tree
    // to free it node by node first (gumbo's own way) would only cost time.
    ~GumboParse() = default;
    GumboParse(const GumboParse&) = delete;
    GumboParse& operator=(const GumboParse&) = delete;

    // Null when the parse was cut off.
    const GumboOutput* output() const { return m_output; }

    // The text left out of `node`, an element of this parse; null for an element that keeps
    // its text as gumbo read it.
    const detail::SetAsideText* setAsideFor(const GumboNode& node) const
    {
        if (m_setAside.contents.empty() ||
            !(isHtmlElement(node, GUMBO_TAG_STYLE) || isHtmlElement(node, GUMBO_TAG_SCRIPT)))
            return nullptr;
        const char* tag = node.v.element.original_tag.data;
        const char* text = m_setAside.text.data();
        if (!tag || tag < text || tag >= text + m_setAside.text.size())
            return nullptr;
        const size_t start = size_t(tag - text);
        const auto& contents = m_setAside.contents;
        auto it = std::lower_bound(
            contents.begin(), contents.end(), start,
            [](const detail::SetAsideText& content, size_t at) { return content.tagStart < at; });
        return it != contents.end() && it->tagStart == start ? &*it : nullptr;
    }

private:
    // Whether each element whose text was left out is in the tree as one start tag and one end
    // tag with nothing between: the tokenizer read the start tag as the pass did and took what
    // followed as the element's text, so the text left out is what the element would have held.
    bool eachSetAsideElementMade() const
    {
        const char* text = m_setAside.text.data();
        size_t made = 0;
        std::vector<const GumboNode*> stack{m_output->document};
        while (!stack.empty()) {
            const GumboNode& node = *stack.back();
            stack.pop_back();
            const GumboVector* children =
                node.type == GUMBO_NODE_DOCUMENT ? &node.v.document.children : childrenOf(node);
            if (!children)
                continue;
            for (unsigned i = 0; i < children->length; ++i)
                stack.push_back(static_cast<const GumboNode*>(children->data[i]));
            const detail::SetAsideText* content = setAsideFor(node);
            if (!content)
                continue;
            const GumboElement& element = node.v.element;
            if (content->script != (element.tag == GUMBO_TAG_SCRIPT) || children->length != 0 ||
                element.original_tag.length != content->tagEnd - content->tagStart ||
                element.original_end_tag.data != text + content->tagEnd)
                return false;
            ++made;
        }
        return made == m_setAside.contents.size();
    }

    ParseArena m_arena;
    std::string m_limited;              // the text gumbo's nodes point into, when it is not the caller's
    detail::RawTextSetAside m_setAside; // or this text, when contents were left out
    GumboOptions m_options;
    GumboOutput* m_output = nullptr;
};

// Lower case, as the document keeps tags; unknown tags (custom and foreign elements) by the
// name written in the markup. Empty when there is none (an element the parser made up).
std::string tagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece name = element.original_tag;
    if (name.length == 0)
        return {};
    gumbo_tag_from_original_text(&name);
    // The name as written is raw input: cleaned as the tokenizer cleans what it reads (NUL
    // and broken UTF-8 become replacement characters).
    std::string tag = Foundation::asciiLowercase(std::string_view(name.data, name.length));
    tag = Foundation::replaceOccurrences(tag, std::string_view("\0", 1), "\uFFFD");
    return Foundation::isValidUTF8(tag) ? tag : Foundation::fromUTF16(Foundation::toUTF16(tag));
}

// Our node for gumbo's, without its children: null for an element the tree builder made
// without a name (its children stand in its place) and for the document.
std::shared_ptr<Node> makeNode(const GumboNode& node, Document& document)
{
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement& source = node.v.element;
        std::string name = tagName(source);
        if (name.empty())
            return nullptr;
        auto element = document.createElement(name);
        for (unsigned i = 0; i < source.attributes.length; ++i) {
            const auto& attribute = *static_cast<const GumboAttribute*>(source.attributes.data[i]);
            element->setAttribute(attribute.name, attribute.value);
        }
        return element;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        return document.createTextNode(node.v.text.text);
    case GUMBO_NODE_COMMENT:
        return document.createComment(node.v.text.text);
    case GUMBO_NODE_DOCUMENT:
        break;
    }
    return nullptr;
}

// Builds our nodes for gumbo's `children` under `parent`, with a stack of its own: the tree
// may be as deep as the nesting bound allows and more (the tree builder adds levels of its
// own, such as a table's body and rows).
void appendConverted(const GumboVector& children, Node& parent, Document& document)
{
    struct Level {
        const GumboVector* children;
        unsigned index;
        Node* parent;
    };
    std::vector<Level> stack{{&children, 0, &parent}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.index == level.children->length) {
            stack.pop_back();
            continue;
        }
        const auto& node = *static_cast<const GumboNode*>(level.children->data[level.index++]);
        Node* into = level.parent;
        auto made = makeNode(node, document);
        if (made)
            into->appendChild(made);
        const GumboVector* inside = childrenOf(node);
        if (inside && inside->length > 0)
            stack.push_back({inside, 0, made ? made.get() : into});
    }
}

} // namespace

struct ParsedPage::Tree {
    Tree(std::string_view html, const ParseLimits& limits) : parse(html, GUMBO_TAG_LAST, limits, true) {}
    GumboParse parse;
};

ParsedPage::ParsedPage(std::string html, const ParseLimits& limits) : m_html(std::move(html))
{
    m_tree = std::make_unique<Tree>(m_html, limits);
    m_whole = m_tree->parse.output() != nullptr;
    if (!m_whole)
        m_tree = std::make_unique<Tree>("", ParseLimits{});
}

ParsedPage::~ParsedPage() = default;

std::vector<ParsedPage::Place> ParsedPage::topLevel() const
{
    const GumboVector& children = m_tree->parse.output()->document->v.document.children;
    return std::vector<Place>(children.data, children.data + children.length);
}

std::shared_ptr<Node> ParsedPage::build(Place place, Document& document, std::vector<Place>& inside) const
{
    const auto& node = *static_cast<const GumboNode*>(place);
    inside.clear();
    auto made = makeNode(node, document);
    if (const detail::SetAsideText* text = made ? m_tree->parse.setAsideFor(node) : nullptr) {
        made->appendChild(document.createTextNode(std::string(text->content)));
        return made;
    }
    const GumboVector* children = childrenOf(node);
    if (!children)
        return made;
    if (made && made->isElement() && static_cast<Element&>(*made).hasTag("script")) {
        appendConverted(*children, *made, document); // a script comes with its text
        return made;
    }
    inside.assign(children->data, children->data + children->length);
    return made;
}

bool HtmlParser::parseDocument(std::string_view html, Document& document, const Limits& limits)
{
    auto parse = std::make_unique<GumboParse>(html, GUMBO_TAG_LAST, limits);
    bool whole = parse->output() != nullptr;
    if (!whole)
        parse = std::make_unique<GumboParse>("", GUMBO_TAG_LAST, Limits{});
    document.removeAllChildren();
    // The nodes are built apart and then inserted whole, so the document's observer hears of
    // each top-level node (comments, the html element) once.
    auto built = std::make_shared<DocumentFragment>(&document);
    appendConverted(parse->output()->document->v.document.children, *built, document);
    document.appendChild(built);
    return whole;
}

std::shared_ptr<DocumentFragment> HtmlParser::parseFragment(std::string_view html, const Element& context,
                                                            const Limits& limits)
{
    Document& document = *context.document();
    GumboTag tag = gumbo_tagn_enum(context.tagName().data(), unsigned(context.tagName().size()));
    // An element the parser has no rules for holds markup as a <div> does.
    GumboParse parse(html, tag == GUMBO_TAG_UNKNOWN ? GUMBO_TAG_DIV : tag, limits);
    if (!parse.output())
        return nullptr;
    auto fragment = std::make_shared<DocumentFragment>(&document);
    const GumboNode* root = parse.output()->root;
    if (root && root->type == GUMBO_NODE_ELEMENT)
        appendConverted(root->v.element.children, *fragment, document);
    return fragment;
}

} // namespace WebKit
