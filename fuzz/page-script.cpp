// Pages whose scripts call the page host's bindings, generated from any bytes: markup with
// elements, forms, iframes of the page's origin and of other origins, and scripts; the scripts
// build and tear down the DOM, parse markup, start and clear timers and intervals, add listeners
// and dispatch events, submit forms, write the document, set cookies, make pictures with new
// Image(), navigate themselves and other frames (javascript: addresses too), and reach the windows
// around a frame (parent and top: calling their functions and handing them functions and nodes,
// keeping their nodes to work on, setting their location), with some script text taken raw from
// the input. Each page loads in a frame on the main run loop under small limits (a short script
// time limit, a small memory budget) and runs for a while of manual clock time, with taps on its
// elements; then it is stopped and torn down. What must hold: no crash, leak or undefined
// behaviour, no run past the fuzzer's time-out however the scripts loop, the DOM's byte count
// never running below zero, the top page untouched by the javascript: addresses its child frames
// of other origins ask for, and nothing loaded from the network: about: and data: addresses, and
// the frames of the page's origin, which a URL protocol of the harness serves from memory.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLProtocol.h"
#include "platform/network/URLResponse.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/FrameHost.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A JavaScript string literal holding `text` (every byte outside printable ASCII escaped).
std::string literal(std::string_view text)
{
    std::string out = "'";
    for (unsigned char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\', out += char(c);
        else if (c >= 0x20 && c < 0x7f)
            out += char(c);
        else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out + "'";
}

const char* const Tags[] = {"div",    "p",     "span",   "a",   "form",   "input", "textarea",
                            "button", "label", "iframe", "img", "script", "ul",    "li",
                            "table",  "tr",    "td",     "b",   "select", "option"};
const char* const Events[] = {"click",  "load",   "DOMContentLoaded",  "touchstart", "touchend",
                              "submit", "resize", "orientationchange", "custom"};
const char* const Attributes[] = {"id",     "class",  "href",   "src",     "style",
                                  "name",   "value",  "type",   "onclick", "onload",
                                  "action", "method", "target", "checked", "disabled"};
const char* const Selectors[] = {
    "div", "*", "#n3", ".c", "p > span", "a[href]", "form input", "li:first-child", "body *", "iframe"};

// Whose script it writes: the top page's, or a frame's of the top page's origin or of another.
enum class Writer { Top, OwnOriginFrame, OtherOriginFrame };

// Writes script statements; every one is wrapped so that a failing one lets the next run.
class ScriptWriter {
public:
    ScriptWriter(FuzzedDataProvider& input, Writer writer) : m_input(input), m_writer(writer) {}

    std::string script(int statements)
    {
        std::string text = "var N = N || [document.body || document.documentElement || document];"
                           "function pick(i) { return N[i % N.length]; }"
                           "function keep(x) { if (x && N.length < 64) N.push(x); return x; }";
        for (int i = 0; i < statements && m_input.remaining_bytes() > 0; ++i)
            text += "try { " + statement(0) + " } catch (e) {}\n";
        return text;
    }

private:
    std::string node() { return "pick(" + std::to_string(m_input.ConsumeIntegral<uint8_t>()) + ")"; }
    std::string text(size_t most = 40) { return literal(m_input.ConsumeRandomLengthString(most)); }
    template <size_t N> const char* one(const char* const (&names)[N])
    {
        return names[m_input.ConsumeIntegralInRange<size_t>(0, N - 1)];
    }
    std::string number() { return std::to_string(m_input.ConsumeIntegralInRange<int>(-5, 2000)); }
    std::string function(int depth)
    {
        std::string body;
        for (int i = m_input.ConsumeIntegralInRange(0, 3); i > 0 && depth < 3; --i)
            body += "try { " + statement(depth + 1) + " } catch (e) {} ";
        return "function (event) { " + body + "}";
    }

    std::string statement(int depth)
    {
        switch (m_input.ConsumeIntegralInRange(0, 39)) {
        case 0:
            return "keep(" + node() + ".appendChild(document.createElement('" + one(Tags) + "')));";
        case 1:
            return node() + ".insertBefore(" + node() + ", " + node() + ".firstChild);";
        case 2:
            return node() + ".parentNode.removeChild(" + node() + ");";
        case 3:
            return node() + ".innerHTML = " + markup() + ";";
        case 4:
            return node() + ".textContent = " + text() + ";";
        case 5:
            return node() + ".setAttribute('" + one(Attributes) + "', " + text() + ");";
        case 6:
            return node() + ".removeAttribute('" + one(Attributes) + "');";
        case 7:
            return node() + ".style.display = " + text(8) + "; " + node() + ".style.width = '" + number() +
                   "px';";
        case 8:
            return "keep(document.querySelector" + std::string(m_input.ConsumeBool() ? "All" : "") + "('" +
                   one(Selectors) + "'));";
        case 9:
            return "keep(document.getElementById('n' + " + number() + ") || document.getElementsByTagName('" +
                   one(Tags) + "')[0]);";
        case 10:
            return "setTimeout(" + function(depth) + ", " + number() + ");";
        case 11:
            return "var t = setInterval(" + function(depth) + ", " + number() + "); if (" + number() +
                   " > 1000) clearInterval(t);";
        case 12:
            return "clearTimeout(" + number() + "); clearInterval(" + number() + ");";
        case 13:
            return node() + ".addEventListener('" + one(Events) + "', " + function(depth) + ", " +
                   (m_input.ConsumeBool() ? "true" : "false") + ");";
        case 14:
            return node() + ".dispatchEvent(new Event('" + one(Events) +
                   "', {bubbles: " + (m_input.ConsumeBool() ? "true" : "false") + ", cancelable: true}));";
        case 15:
            return node() + ".click();";
        case 16:
            return node() + ".submit();";
        case 17:
            return "document.write(" + markup() + ");";
        case 18:
            return "document.cookie = " + text() + "; var c = document.cookie;";
        case 19:
            return "location.href = '#' + " + number() + ";";
        case 20:
            return "location.href = 'data:text/html,' + encodeURIComponent(" + markup() + ");";
        case 21:
            return "window.open(" + navigationTarget() + ");";
        case 22:
            return "var f = document.createElement('iframe'); f.src = " + navigationTarget() + "; keep(" +
                   node() + ".appendChild(f));";
        case 23:
            return node() + ".setAttribute('href', " + navigationTarget() + "); " + node() +
                   ".setAttribute('target', '_blank');";
        case 24:
            return "for (var i = 0; i < " + number() + "; ++i) keep(document.createTextNode(new Array(" +
                   number() + ").join('x')));";
        case 25:
            return "var s = document.createElement('script'); s.textContent = " + rawScript() + "; " +
                   node() + ".appendChild(s);";
        case 26:
            return "var o = " + node() + ".outerHTML + " + node() + ".innerHTML; var w = " + node() +
                   ".offsetWidth + " + node() + ".clientHeight;";
        case 27:
            return "(function r(n) { if (n > 0) r(n - 1); })(" + number() + ");";
        case 28:
            return "keep(" + node() + ".cloneNode ? " + node() + ".cloneNode(true) : null);";
        case 29:
            return node() + ".value = " + text() + "; " + node() + ".checked = true;";
        case 30:
            return "document.title = " + text() + ";";
        case 31:
            return "location.replace('about:blank');";
        case 32:
            return "for (;;) {}";
        case 33:
            return "var im = keep(new Image(" + number() + ", " + number() +
                   ")); im.onload = im.onerror = " + function(depth) +
                   "; im.src = " + (m_input.ConsumeBool() ? navigationTarget() : text(20)) + ";";
        case 34: // the windows around: their nodes join this page's to work on
            return std::string("keep(") + (m_input.ConsumeBool() ? "parent" : "top") + ".pick(" +
                   std::to_string(m_input.ConsumeIntegral<uint8_t>()) + "));";
        case 35:
            return std::string(m_input.ConsumeBool() ? "parent" : "top") + ".setTimeout(" + function(depth) +
                   ", " + number() + ");";
        case 36:
            return "parent.handed = " + function(depth) + "; if (top.handed) top.handed(" + node() +
                   "); var r = top.N && top.N.length + ' ' + parent.document.title;";
        case 37:
            return std::string(m_input.ConsumeBool() ? "parent.location" : "top.location.href") + " = " +
                   navigationTarget() + ";";
        case 38:
            return "top.location.replace(" + navigationTarget() + ");";
        case 39:
            return "var w = parent.parent.top.window; w.kept = keep(" + node() +
                   "); delete w.kept; 'N' in w;";
        default:
            return rawScript(m_input.ConsumeRandomLengthString(80));
        }
    }

    // Where a navigation goes: the page itself, data:, about:, or a javascript: address (which
    // only ever runs in the page that navigates itself).
    std::string navigationTarget()
    {
        switch (m_input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            // A frame of the page's origin may set what it likes on the top page; another's may not.
            return literal(std::string("javascript:") +
                           (m_writer == Writer::OtherOriginFrame ? "top.crossed = 1" : "void 0"));
        case 1:
            return "'data:text/html,' + encodeURIComponent(" + markup() + ")";
        case 2:
            return "'about:blank'";
        default:
            return text(30);
        }
    }

    std::string markup()
    {
        std::string html;
        for (int i = m_input.ConsumeIntegralInRange(0, 4); i > 0; --i) {
            const char* tag = one(Tags);
            html += std::string("<") + tag + " id=n" + std::to_string(m_input.ConsumeIntegral<uint8_t>()) +
                    " class=c " + one(Attributes) + "=x>" + m_input.ConsumeRandomLengthString(20);
            if (m_input.ConsumeBool())
                html += std::string("</") + tag + ">";
        }
        return literal(html);
    }

    std::string rawScript(std::string raw = {}) { return literal(raw.empty() ? "void 0" : raw); }

    FuzzedDataProvider& m_input;
    Writer m_writer;
};

// The frames of the top page's origin: /framed?<markup, escaped> answers that markup, from memory.
class FramedPages final : public Foundation::URLProtocol {
public:
    using URLProtocol::URLProtocol;
    static bool canInitWithRequest(const Foundation::URLRequestPtr& request)
    {
        auto url = request ? request->url() : std::nullopt;
        return url && url->scheme() == "http" && url->host() == "127.0.0.1" && url->path() == "/framed";
    }
    void startLoading() override
    {
        Dispatch::Queue::main().async([self = self<FramedPages>()] {
            if (self->m_stopped)
                return;
            auto url = self->request()->url();
            std::string markup = Foundation::removingPercentEscapes(url->query().value_or("")).value_or("");
            auto response = std::make_shared<Foundation::URLResponse>(
                url, "text/html", int64_t(markup.size()), std::string("utf-8"));
            self->client()->didReceiveResponse(*self, response,
                                               Foundation::URLCacheStoragePolicy::NotAllowed);
            if (!self->m_stopped && !markup.empty())
                self->client()->didLoadData(*self, Foundation::Data::fromString(markup));
            if (!self->m_stopped)
                self->client()->didFinishLoading(*self);
        });
    }
    void stopLoading() override { m_stopped = true; }

private:
    bool m_stopped = false;
};

// The frames' host: after the top page the harness gives, a frame loads about: and data:
// addresses and the frames of the top page's origin (FramedPages), nothing else (no network, no
// files).
class Host final : public WebKit::FrameHost {
public:
    bool frameShouldStartLoad(WebKit::WebFrame&, const Foundation::URLRequestPtr& request,
                              WebKit::NavigationType, const WebKit::NavigationStarter&) override
    {
        if (!m_topOffered)
            return m_topOffered = true;
        auto url = request->url();
        std::string scheme = url && url->scheme() ? *url->scheme() : "";
        return scheme == "about" || scheme == "data" || FramedPages::canInitWithRequest(request);
    }
    WebKit::PageSettings pageSettings(const WebKit::WebFrame&) const override
    {
        WebKit::PageSettings settings;
        settings.userAgent = "Mozilla/5.0 (iPhone; CPU iPhone OS 6_1 like Mac OS X)";
        settings.limits.script.seconds = 0.05;
        settings.limits.script.memoryBytes = 8u << 20;
        settings.limits.liveTimers = 200;
        return settings;
    }

private:
    bool m_topOffered = false;
};

std::string page(FuzzedDataProvider& input)
{
    ScriptWriter top(input, Writer::Top);
    std::string html = "<html><head><title>top</title><script>" + top.script(4) + "</script></head><body>";
    for (int i = input.ConsumeIntegralInRange(0, 6); i > 0 && input.remaining_bytes() > 0; --i) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            ScriptWriter child(input, Writer::OtherOriginFrame);
            html += "<iframe src=\"data:text/html,<script>" +
                    Foundation::percentEscape(child.script(4), "-._~") + "</script>\"></iframe>";
            break;
        }
        case 4: {
            ScriptWriter child(input, Writer::OwnOriginFrame);
            html += "<iframe src=\"/framed?" +
                    Foundation::percentEscape("<body><script>" + child.script(6) + "</script>", "-._~") +
                    "\"></iframe>";
            break;
        }
        case 1:
            html += "<form id=n" + std::to_string(i) +
                    " action=\"data:text/html,sent\"><input name=a value=b>"
                    "<input type=submit id=s" +
                    std::to_string(i) + "></form>";
            break;
        case 2:
            html += "<div id=n" + std::to_string(i) + " class=c onclick=\"this.textContent += 'x'\">" +
                    input.ConsumeRandomLengthString(30) + "</div>";
            break;
        default:
            html += "<script>" + top.script(6) + "</script>";
            break;
        }
    }
    return html + "<script>" + top.script(16) + "</script></body></html>";
}

// One turn of the main loop after another, the manual clock moving a little between them.
void runFor(int turns)
{
    for (int i = 0; i < turns; ++i) {
        Foundation::RunLoop::main().runInMode(Foundation::DefaultRunLoopMode, 0, false);
        Foundation::Clock::advance(0.004);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Foundation::Clock::installManual();
    Foundation::URLProtocol::registerClass(Foundation::URLProtocol::classOf<FramedPages>("FramedPages"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::string html = page(input);
    auto host = std::make_shared<Host>();
    auto frame = std::make_shared<WebKit::WebFrame>(host);
    frame->loadDocument(html, "text/html", "utf-8",
                        Foundation::URL::fromString("http://127.0.0.1/fuzz.html"));
    runFor(40);
    for (int taps = input.ConsumeIntegralInRange(0, 4); taps > 0; --taps) {
        WebKit::Page* shown = frame->page();
        if (!shown)
            break;
        auto elements = shown->document().elementsByTagName("*");
        if (elements.empty())
            break;
        shown->tap(*elements[input.ConsumeIntegralInRange<size_t>(0, elements.size() - 1)]);
        shown->insertText(input.ConsumeRandomLengthString(10));
        runFor(10);
    }
    if (WebKit::Page* shown = frame->page()) {
        if (*shown->document().nodeBytes() > (size_t(1) << 40))
            Fuzz::fail("the DOM's byte count ran below zero");
        if (shown->document().url() == "http://127.0.0.1/fuzz.html" && !shown->scriptsStopped() &&
            frame->evaluate("typeof crossed") != "undefined")
            Fuzz::fail("a child frame's javascript: address ran in the top page");
    }
    frame->stopLoading();
    frame.reset();
    runFor(2);
    return 0;
}
