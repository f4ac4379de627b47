#include "sdk/zorvelads/ZorvelAdTemplates.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/webkit/ScriptHeap.h"
#include "sdk/zorvelads/ZorvelAdScripts.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

namespace {

// The engine's compile without options, stopped before it makes the function: its scan, parse
// and generate as a string, unwrapped to the function's body. The body must compile as the
// engine's render function here, or nothing is kept.
constexpr std::string_view CompileScript =
    "var zorvelTemplateCode=function(text){"
    "var code=Hogan.generate(Hogan.parse(Hogan.scan(text),text,{}),text,{asString:1});"
    "var head='function(c,p,i){',tail=';}';"
    "if(typeof code!=='string'||code.slice(0,head.length)!==head||code.slice(-tail.length)!==tail)"
    "{throw new Error('unexpected template code');}"
    "code=code.slice(head.length,-tail.length);"
    "new Function('c','p','i',code);"
    "return code;};";

// A compile in our heap gets less than a page's whole script budget: a text this slow to
// compile is left to the page.
constexpr WebKit::ScriptLimits HeapLimits{.memoryBytes = 32u << 20, .seconds = 1.0};

// Whether a script literal of `text` reads back in a page as the very string the page gave:
// UTF-8 of characters up to U+FFFF only. The page's strings hold a character beyond U+FFFF as
// one four-byte character, a literal makes it two surrogate halves, and the engine's cache key
// would never match.
bool reachesPageIntact(std::string_view text)
{
    for (char byte : text)
        if (static_cast<unsigned char>(byte) >= 0xF0)
            return false;
    for (size_t at = text.find('\xED'); at != std::string_view::npos; at = text.find('\xED', at + 1))
        if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0)
            return false;
    return Foundation::isValidUTF8(text);
}

} // namespace

ZorvelAdTemplates::ZorvelAdTemplates() : ZorvelAdTemplates(Limits{}) {}

ZorvelAdTemplates::ZorvelAdTemplates(Limits limits) : m_limits(limits) {}

ZorvelAdTemplates::~ZorvelAdTemplates() = default;

ZorvelAdTemplates& ZorvelAdTemplates::shared()
{
    Foundation::checkMainThread();
    static Foundation::NoDestructor<ZorvelAdTemplates> s_templates;
    return *s_templates;
}

std::optional<std::string> ZorvelAdTemplates::codeFor(std::string_view text)
{
    if (auto found = m_byText.find(text); found != m_byText.end()) {
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        return found->second->code;
    }
    // The code is longer than its text: a text of half the budget could not be kept anyway.
    if (text.size() * 2 > m_limits.bytes || m_limits.entries == 0)
        return std::nullopt;
    // A text the fill could not give back to the page as its own key stays with its compile.
    if (!reachesPageIntact(text))
        return std::nullopt;
    std::optional<std::string> code = compile(text);
    if (code && text.size() + code->size() <= m_limits.bytes)
        keep(text, *code);
    return code;
}

std::optional<std::string> ZorvelAdTemplates::compile(std::string_view text)
{
    if (m_heapFailed)
        return std::nullopt;
    if (!m_heap) {
        m_heap = std::make_unique<WebKit::ScriptHeap>(HeapLimits);
        const WebKit::ScriptOutcome engine = m_heap->run(ZorvelAdScripts::hogan(), "hogan.js");
        const WebKit::ScriptOutcome compiler = m_heap->run(CompileScript, "templates.js");
        if (!engine.ok || !compiler.ok) {
            ZorvelAdsLog::always("The ad templates' engine did not start: %@",
                                 engine.ok ? compiler.error : engine.error);
            m_heap.reset();
            m_heapFailed = true;
            return std::nullopt;
        }
    }
    ++m_compiles;
    duk_context* context = m_heap->context();
    duk_get_global_string(context, "zorvelTemplateCode");
    duk_push_lstring(context, text.data(), text.size());
    const WebKit::ScriptOutcome outcome = m_heap->call(1);
    if (!outcome.ok)
        return std::nullopt;
    return outcome.value;
}

void ZorvelAdTemplates::keep(std::string_view text, std::string code)
{
    m_recent.push_front(Kept{std::string(text), std::move(code)});
    m_bytes += m_recent.front().bytes();
    m_byText.emplace(m_recent.front().text, m_recent.begin());
    while (m_recent.size() > m_limits.entries || m_bytes > m_limits.bytes) {
        m_bytes -= m_recent.back().bytes();
        m_byText.erase(m_recent.back().text);
        m_recent.pop_back();
    }
}

void ZorvelAdTemplates::clear()
{
    m_byText.clear();
    m_recent.clear();
    m_bytes = 0;
}
