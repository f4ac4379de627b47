#include "platform/webkit/detail/PageStyles.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/Document.h"

#include <algorithm>

namespace WebKit {

namespace {

// Imported sheets the cascade takes at most, however the imports branch.
constexpr size_t kMaximumSheets = 1000;

std::optional<std::string> resolveAgainst(std::string_view url, const std::string& base)
{
    std::string text = Foundation::percentEscapeURL(Foundation::trim(url), "%[]", "");
    auto baseURL = Foundation::URL::fromString(base);
    auto resolved = baseURL ? Foundation::URL::fromString(text, *baseURL) : Foundation::URL::fromString(text);
    if (!resolved)
        return std::nullopt;
    std::string scheme = Foundation::lowercase(resolved->scheme().value_or(""));
    if (scheme != "http" && scheme != "https" && scheme != "file" && scheme != "data")
        return std::nullopt;
    return resolved->absoluteString();
}

// A linked sheet's url() values are relative to the sheet, not to the page that links it: made
// absolute when the sheet is read.
void resolveUrls(detail::CssSheet& sheet, const std::string& base)
{
    for (auto& rule : sheet.rules)
        for (auto& longhand : rule.longhands)
            if (longhand.value.kind == detail::CssValue::Kind::Url)
                if (auto absolute = resolveAgainst(longhand.value.text, base))
                    longhand.value.text = *absolute;
}

// rel="stylesheet", but not an alternate one (which a page offers to choose, and is not applied).
bool isStyleSheetLink(const Element& element)
{
    if (!element.hasTag("link"))
        return false;
    bool sheet = false, alternate = false;
    std::string rel = Foundation::asciiLowercase(element.attribute("rel").value_or(""));
    for (size_t at = 0; at < rel.size();) {
        size_t start = rel.find_first_not_of(" \t\n\r\f", at);
        if (start == std::string::npos)
            break;
        size_t end = std::min(rel.find_first_of(" \t\n\r\f", start), rel.size());
        std::string_view word = std::string_view(rel).substr(start, end - start);
        sheet = sheet || word == "stylesheet";
        alternate = alternate || word == "alternate";
        at = end;
    }
    return sheet && !alternate;
}

} // namespace

PageStyles::PageStyles(Client client, size_t byteLimit) : m_client(std::move(client)), m_byteLimit(byteLimit)
{
}

void PageStyles::linkChanged(const Element& link, const std::string& documentURL)
{
    if (!isStyleSheetLink(link))
        return;
    if (auto href = link.attribute("href"))
        if (auto url = resolveAgainst(*href, documentURL))
            load(*url);
}

void PageStyles::load(const std::string& url)
{
    if (!m_fetched.try_emplace(url, nullptr).second)
        return;
    if (m_fetched.size() > kMaximumSheets) {
        warnOnce("CSS: more than " + std::to_string(kMaximumSheets) + " style sheets; the rest are left out");
        return;
    }
    m_client.fetch(url, [this, url](std::optional<std::string> body, std::shared_ptr<void> hold) {
        if (!body)
            return;
        if (body->size() > m_byteLimit - std::min(m_bytes, m_byteLimit)) {
            m_client.console("error", "The style sheet " + url +
                                          " was not loaded: the page's style sheets may take " +
                                          std::to_string(m_byteLimit) + " bytes at most");
            return;
        }
        m_bytes += body->size();
        // Read on a worker: a large sheet takes a while, which the main loop need not wait.
        Dispatch::Queue::global().async([this, alive = std::weak_ptr<int>(m_alive), url,
                                         text = std::move(*body), hold = std::move(hold)]() mutable {
            auto parsed = detail::parseCssSheet(text);
            resolveUrls(parsed, url);
            auto sheet = std::make_shared<const detail::CssSheet>(std::move(parsed));
            Dispatch::Queue::main().async(
                [this, alive, url, sheet = std::move(sheet), hold = std::move(hold)] {
                    if (alive.expired())
                        return;
                    for (const auto& warning : sheet->warnings)
                        warnOnce(warning);
                    m_fetched[url] = sheet;
                    loadImports(*sheet, url);
                    invalidate();
                    m_client.changed();
                });
        });
    });
}

void PageStyles::loadImports(const detail::CssSheet& sheet, const std::string& url)
{
    for (const auto& import : sheet.imports)
        if (auto target = resolveAgainst(import.url, url))
            load(*target);
}

void PageStyles::invalidate()
{
    if (m_building)
        m_stale = true;
    else
        m_resolver.reset();
}

void PageStyles::reportIfCut()
{
    if (m_resolver && m_resolver->wasCut())
        warnOnce(
            "CSS: matching the page's style sheets took longer than the layout may; the elements left get "
            "the built-in style only");
}

void PageStyles::warnOnce(const std::string& text)
{
    if (m_warned.insert(text).second)
        m_client.console("warn", text);
}

std::shared_ptr<const detail::CssSheet> PageStyles::parse(TextKey text)
{
    // A sheet is read once for every page of the thread that carries the same text (an ad that
    // reloads, the pages of one site): up to a megabyte of sheet text is remembered.
    struct Recent {
        SheetsByText sheets;
        size_t bytes = 0;
    };
    thread_local Recent recent;
    std::shared_ptr<const detail::CssSheet> sheet;
    if (auto it = recent.sheets.find(text); it != recent.sheets.end()) {
        sheet = it->second;
    } else {
        sheet = std::make_shared<const detail::CssSheet>(detail::parseCssSheet(text.text));
        if (recent.bytes + text.text.size() > (1u << 20)) {
            recent.sheets.clear();
            recent.bytes = 0;
        }
        if (text.text.size() <= (1u << 18)) {
            recent.sheets.emplace(HashedText{std::string(text.text), text.hash}, sheet);
            recent.bytes += text.text.size();
        }
    }
    for (const auto& warning : sheet->warnings)
        warnOnce(warning);
    return sheet;
}

const detail::StyleResolver&
PageStyles::resolver(const Document& document, CoreGraphics::Size viewport,
                     std::optional<std::chrono::steady_clock::time_point> deadline)
{
    if (m_resolver && !m_stale) {
        m_resolver->setDeadline(deadline);
        return *m_resolver;
    }
    m_stale = false;
    m_building = true;
    m_resolver.emplace(viewport);
    m_resolver->setAnimator(m_animator);
    SheetsByText inlineNow;
    size_t added = 0;
    document.forEachInclusive([&](Node& node) {
        if (!node.isElement())
            return true;
        const auto& element = static_cast<const Element&>(node);
        if (element.hasTag("style")) {
            std::string text = element.textContent();
            const TextKey key{text, std::hash<std::string_view>{}(text)};
            auto it = m_inline.find(key);
            auto sheet = it != m_inline.end() ? it->second : parse(key);
            inlineNow.emplace(HashedText{std::move(text), key.hash}, sheet);
            addWithImports(*m_resolver, sheet, document.url(), viewport, added);
        } else if (isStyleSheetLink(element)) {
            auto href = element.attribute("href");
            auto url = href ? resolveAgainst(*href, document.url()) : std::nullopt;
            auto it = url ? m_fetched.find(*url) : m_fetched.end();
            if (it != m_fetched.end() && it->second)
                addWithImports(*m_resolver, it->second, *url, viewport, added);
        }
        return true;
    });
    m_inline = std::move(inlineNow); // texts no longer in the document are forgotten
    m_building = false;
    m_resolver->setDeadline(deadline);
    return *m_resolver;
}

void PageStyles::addWithImports(detail::StyleResolver& resolver,
                                std::shared_ptr<const detail::CssSheet> sheet, const std::string& url,
                                CoreGraphics::Size viewport, size_t& added)
{
    struct Level {
        std::shared_ptr<const detail::CssSheet> sheet;
        std::string url;
        size_t next = 0;
    };
    std::vector<Level> chain{{std::move(sheet), url}};
    while (!chain.empty()) {
        Level& level = chain.back();
        if (level.next == level.sheet->imports.size()) {
            if (++added <= kMaximumSheets)
                resolver.addSheet(level.sheet);
            else
                warnOnce("CSS: more than " + std::to_string(kMaximumSheets) +
                         " style sheets; the rest are left out");
            chain.pop_back();
            continue;
        }
        const detail::CssImport& import = level.sheet->imports[level.next++];
        if (!detail::mediaMatches(*level.sheet, import.media, viewport.width, viewport.height))
            continue;
        auto target = resolveAgainst(import.url, level.url);
        if (!target)
            continue;
        if (std::any_of(chain.begin(), chain.end(), [&](const Level& l) { return l.url == *target; })) {
            warnOnce("CSS: the @import of " + *target + " in " + level.url +
                     " leads back to itself; it is cut");
            continue;
        }
        if (chain.size() >= size_t(detail::kMaximumRuleNesting)) {
            warnOnce("CSS: @import chains deeper than " + std::to_string(detail::kMaximumRuleNesting) +
                     " sheets are cut");
            continue;
        }
        auto it = m_fetched.find(*target);
        if (it == m_fetched.end())
            load(*target);
        else if (it->second)
            chain.push_back({it->second, *target});
    }
}

} // namespace WebKit
