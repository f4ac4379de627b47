#include "platform/webkit/detail/XmlHttpRequestBindings.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Timer.h"
#include "platform/network/HTTPMessage.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Loader.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace WebKit {

namespace {

constexpr const char* RequestHandlerNames[] = {
    "onreadystatechange", "onloadstart", "onprogress", "onload", "onerror", "onabort",
    "ontimeout",          "onloadend"};
constexpr const char* RequestStateNames[] = {"UNSENT", "OPENED", "HEADERS_RECEIVED", "LOADING", "DONE"};

// The reason phrase HTTP gives a status (what servers send after the code).
std::string reasonPhrase(int status)
{
    static constexpr std::pair<int, const char*> Phrases[] = {
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {422, "Unprocessable Entity"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto& [code, phrase] : Phrases)
        if (code == status)
            return phrase;
    return {};
}

std::string withoutFragmentOf(const std::string& url)
{
    return url.substr(0, url.find('#'));
}

std::string schemeOfURL(const std::string& url)
{
    auto parsed = Foundation::URL::fromString(url);
    return parsed ? Foundation::asciiLowercase(parsed->scheme().value_or("")) : std::string();
}

void putRequestNumber(duk_context* c, duk_idx_t object, const char* name, double value)
{
    object = duk_normalize_index(c, object);
    duk_push_number(c, value);
    duk_put_prop_string(c, object, name);
}

} // namespace

XmlHttpRequestBindings::XmlHttpRequestBindings(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame), m_heap(bindings.heap()), m_host(bindings.host()),
      m_context(m_heap.context())
{
    m_heap.countAlso(&m_nativeBytes);
}

XmlHttpRequestBindings::~XmlHttpRequestBindings()
{
    // The heap has gone: only what is outside it is let go (the requests under way are cancelled).
    for (auto& [id, exchange] : m_exchanges) {
        if (exchange.timer)
            exchange.timer->invalidate();
        exchange.handle.reset();
    }
}

void XmlHttpRequestBindings::install()
{
    m_bindings.defineLazily("XMLHttpRequest", [this](duk_context* c) {
        if (!m_constructor)
            makeInterface();
        duk_push_heapptr(c, m_constructor);
    });
}

void XmlHttpRequestBindings::makeInterface()
{
    duk_context* c = m_context;
    m_prototype = m_bindings.stashObject("requestProto");
    m_sent = m_bindings.stashObject("requestsSent", ScriptBindings::Stashed::Bare);
    duk_pop_2(c);
    duk_push_heap_stash(c);
    m_heap.pushFunction(
        [this](duk_context* c) {
            if (uint32_t id = idOf(c, 0))
                forget(id);
            return duk_ret_t(0);
        },
        2);
    m_finalizer = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "requestFinalizer");

    duk_push_heapptr(c, m_prototype);
    defineMethods();
    defineOpenAndSend();
    defineAnswer();
    defineSettings();
    m_bindings.defineEventTarget();
    for (int state = Unsent; state <= Done; ++state)
        putRequestNumber(c, -1, RequestStateNames[state], state);
    duk_pop(c);

    m_bindings.method(
        -1, "requestConstructor",
        [this](duk_context* c) {
            if (!duk_is_constructor_call(c))
                throw DomError("TypeError",
                               "Failed to construct 'XMLHttpRequest': Please use the 'new' operator");
            duk_push_this(c);
            for (const char* handler : RequestHandlerNames) {
                duk_push_null(c);
                duk_put_prop_string(c, -2, handler);
            }
            const uint32_t id = m_nextId++;
            duk_push_uint(c, id);
            duk_put_prop_string(c, -2, HiddenKeys::RequestId);
            duk_push_heapptr(c, m_finalizer);
            duk_set_finalizer(c, -2);
            Exchange& exchange = m_exchanges[id];
            exchange.object = duk_get_heapptr(c, -1);
            recount(exchange);
            return duk_ret_t(0);
        },
        0);
    duk_get_prop_string(c, -1, "requestConstructor");
    m_constructor = duk_get_heapptr(c, -1);
    duk_push_heapptr(c, m_prototype);
    duk_dup(c, -2);
    duk_put_prop_string(c, -2, "constructor");
    duk_put_prop_string(c, -2, "prototype");
    for (int state = Unsent; state <= Done; ++state)
        putRequestNumber(c, -1, RequestStateNames[state], state);
    duk_pop_2(c);
}

uint32_t XmlHttpRequestBindings::idOf(duk_context* c, duk_idx_t object) const
{
    if (!duk_is_object(c, object))
        return 0;
    duk_get_prop_string(c, object, HiddenKeys::RequestId);
    uint32_t id = duk_is_number(c, -1) ? duk_get_uint(c, -1) : 0;
    duk_pop(c);
    return id;
}

XmlHttpRequestBindings::Exchange* XmlHttpRequestBindings::find(uint32_t id)
{
    auto it = m_exchanges.find(id);
    return it == m_exchanges.end() ? nullptr : &it->second;
}

XmlHttpRequestBindings::Exchange& XmlHttpRequestBindings::thisExchange(duk_context* c)
{
    duk_push_this(c);
    uint32_t id = idOf(c, -1);
    duk_pop(c);
    Exchange* exchange = find(id);
    if (!exchange)
        throw DomError("TypeError", "Illegal invocation");
    return *exchange;
}

void XmlHttpRequestBindings::defineMethods()
{
    auto idOfThis = [this](duk_context* c) {
        duk_push_this(c);
        uint32_t id = idOf(c, -1);
        duk_pop(c);
        return id;
    };
    m_bindings.methods({
        {"setRequestHeader", 2,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             if (exchange.state != Opened || exchange.sending)
                 throw DomError("InvalidStateError",
                                "Failed to execute 'setRequestHeader' on 'XMLHttpRequest': "
                                "The object's state must be OPENED.");
             std::string name = ScriptBindings::stringArgument(c, 0);
             std::string value = Foundation::trim(ScriptBindings::stringArgument(c, 1));
             if (!CFNetwork::isToken(name))
                 throw DomError("SyntaxError", "'" + name + "' is not a valid HTTP header field name.");
             if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
                 throw DomError("SyntaxError", "'" + value + "' is not a valid HTTP header field value.");
             if (CrossOrigin::isForbiddenRequestHeader(name)) {
                 sayOnce("header", "Refused to set unsafe header \"" + name + "\"");
                 return duk_ret_t(0);
             }
             for (auto& [known, set] : exchange.fields) {
                 if (Foundation::asciiCaseInsensitiveEqual(known, name)) {
                     set += ", " + value;
                     recount(exchange);
                     return duk_ret_t(0);
                 }
             }
             exchange.fields.emplace_back(name, value);
             recount(exchange);
             return duk_ret_t(0);
         }},
        {"abort", 0,
         [this, idOfThis](duk_context* c) {
             thisExchange(c);
             abort(idOfThis(c));
             return duk_ret_t(0);
         }},
        {"getResponseHeader", 1,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             std::string name = ScriptBindings::stringArgument(c, 0);
             if (exchange.state < HeadersReceived || exchange.failed ||
                 !CrossOrigin::isExposed(name, exchange.answerFields, exchange.crossOrigin,
                                         exchange.withCredentials)) {
                 duk_push_null(c);
                 return duk_ret_t(1);
             }
             auto value = CrossOrigin::fieldValue(exchange.answerFields, name);
             if (value)
                 ScriptBindings::pushString(c, *value);
             else
                 duk_push_null(c);
             return duk_ret_t(1);
         }},
        {"getAllResponseHeaders", 0,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             std::vector<std::pair<std::string, std::string>> fields;
             if (exchange.state >= HeadersReceived && !exchange.failed)
                 for (const auto& [name, value] : exchange.answerFields)
                     if (CrossOrigin::isExposed(name, exchange.answerFields, exchange.crossOrigin,
                                                exchange.withCredentials))
                         fields.emplace_back(Foundation::asciiLowercase(name), value.stringValue());
             std::stable_sort(fields.begin(), fields.end(),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
             std::string text;
             for (const auto& [name, value] : fields)
                 text += name + ": " + value + "\r\n";
             ScriptBindings::pushString(c, text);
             return duk_ret_t(1);
         }},
        {"overrideMimeType", 1,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             if (exchange.state == Loading || exchange.state == Done)
                 throw DomError("InvalidStateError",
                                "Failed to execute 'overrideMimeType' on 'XMLHttpRequest': "
                                "MimeType cannot be overridden when the state is LOADING or "
                                "DONE.");
             exchange.mimeTypeOverride = ScriptBindings::stringArgument(c, 0);
             return duk_ret_t(0);
         }},
    });
}

void XmlHttpRequestBindings::defineOpenAndSend()
{
    m_bindings.methods({
        {"open", DUK_VARARGS,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             duk_push_this(c);
             uint32_t id = idOf(c, -1);
             duk_pop(c);
             open(c, exchange, id);
             return duk_ret_t(0);
         }},
        {"send", 1,
         [this](duk_context* c) {
             Exchange& exchange = thisExchange(c);
             duk_push_this(c);
             uint32_t id = idOf(c, -1);
             duk_pop(c);
             send(c, exchange, id);
             return duk_ret_t(0);
         }},
    });
}

void XmlHttpRequestBindings::open(duk_context* c, Exchange& exchange, uint32_t id)
{
    if (duk_get_top(c) < 2)
        throw DomError(
            "TypeError",
            Foundation::format(
                "Failed to execute 'open' on 'XMLHttpRequest': 2 arguments required, but only %d present.",
                int(duk_get_top(c))));
    std::string method = ScriptBindings::stringArgument(c, 0);
    if (!CFNetwork::isToken(method))
        throw DomError("SyntaxError", "'" + method + "' is not a valid HTTP method.");
    if (CrossOrigin::isForbiddenMethod(method))
        throw DomError("SecurityError", "'" + method + "' HTTP method is unsupported.");
    auto url = m_host.resolve(ScriptBindings::stringArgument(c, 1));
    if (!url)
        throw DomError("SyntaxError", "Invalid URL");
    const bool synchronous = duk_get_top(c) > 2 && !duk_to_boolean(c, 2);
    if (synchronous && (exchange.timeout != 0 || !exchange.responseType.empty()))
        throw DomError("InvalidAccessError", "Synchronous requests from a document must not set a timeout or "
                                             "a response type.");
    // What it was doing ends without a word.
    stopSending(exchange);
    ++exchange.generation;
    exchange.method = CrossOrigin::normalizeMethod(method);
    exchange.url = *url;
    exchange.synchronous = synchronous;
    exchange.fields.clear();
    exchange.failed = exchange.crossOrigin = false;
    exchange.status = 0;
    exchange.statusText.clear();
    exchange.responseURL.clear();
    exchange.answerFields = {};
    duk_push_this(c);
    duk_del_prop_string(c, -1, HiddenKeys::ResponseText);
    duk_del_prop_string(c, -1, HiddenKeys::ResponseJson);
    duk_pop(c);
    recount(exchange);
    settle(id);
    if (exchange.state != Opened) {
        exchange.state = Opened;
        fire(id, exchange.generation, "readystatechange");
    }
}

Foundation::URLRequestPtr
XmlHttpRequestBindings::buildRequest(Exchange& exchange, std::optional<std::string> body, Refusal& refusal)
{
    auto url = Foundation::URL::fromString(withoutFragmentOf(exchange.url));
    std::string scheme = url ? Foundation::asciiLowercase(url->scheme().value_or("")) : std::string();
    if (scheme != "http" && scheme != "https" && scheme != "data") {
        refusal = {"scheme", "XMLHttpRequest cannot load " + exchange.url +
                                 ": only http, https and data addresses load"};
        return nullptr;
    }
    auto document = Foundation::URL::fromString(m_host.document().url());
    const std::string origin = document ? CrossOrigin::serialize(*document) : std::string("null");
    exchange.crossOrigin = scheme != "data" && !(document && CrossOrigin::sameOrigin(*document, *url));
    auto request = Foundation::MutableURLRequest::create(url);
    request->setHTTPMethod(exchange.method);
    bool typed = false, accepts = false;
    for (const auto& [name, value] : exchange.fields) {
        request->setValue(value, name);
        typed = typed || Foundation::asciiCaseInsensitiveEqual(name, "Content-Type");
        accepts = accepts || Foundation::asciiCaseInsensitiveEqual(name, "Accept");
    }
    if (!accepts)
        request->setValue("*/*", "Accept");
    if (body) {
        request->setHTTPBody(Foundation::Data::fromString(*body));
        if (!typed)
            request->setValue("text/plain;charset=UTF-8", "Content-Type");
    }
    if (exchange.crossOrigin || (exchange.method != "GET" && exchange.method != "HEAD"))
        request->setValue(origin, "Origin");
    // Another origin gets the page's cookies, and may set its own, only when script asks for it.
    if (exchange.crossOrigin && !exchange.withCredentials)
        request->setHTTPShouldHandleCookies(false);
    return request;
}

void XmlHttpRequestBindings::send(duk_context* c, Exchange& exchange, uint32_t id)
{
    if (exchange.state != Opened || exchange.sending)
        throw DomError("InvalidStateError",
                       "Failed to execute 'send' on 'XMLHttpRequest': The object's state must be OPENED.");
    std::optional<std::string> body;
    if (exchange.method != "GET" && exchange.method != "HEAD" && !duk_is_null_or_undefined(c, 0))
        body = ScriptBindings::stringArgument(c, 0);
    Refusal refusal;
    auto request = buildRequest(exchange, std::move(body), refusal);
    exchange.sending = true;
    const uint64_t generation = exchange.generation;
    if (exchange.synchronous) {
        LoadedResource answer;
        if (request) // it waits a moment past what the entry has left, so that a wait cut short took it all
            answer = m_frame.sendNow(request, m_heap.timeLeft() + std::chrono::milliseconds(1),
                                     [this](const std::string& text) { sayOnce("preflight", text); });
        else
            sayOnce(refusal.kind, refusal.text);
        // No script ran meanwhile: the exchange is where it was.
        exchange.sending = false;
        if (request && m_heap.timeLeft() == std::chrono::nanoseconds::zero()) {
            // The wait took what the entry had: its script stops as a runaway's does.
            exchange.state = Done;
            exchange.failed = true;
            m_heap.waitedOutItsTime();
            m_heap.checkStep(c);
        }
        if (!request || !takeAnswer(id, answer)) {
            fail(id, "error");
            throw DomError("NetworkError", "Failed to execute 'send' on 'XMLHttpRequest': Failed to load '" +
                                               exchange.url + "'.");
        }
        exchange.state = Done;
        if (fire(id, generation, "readystatechange") && fire(id, generation, "load", true))
            fire(id, generation, "loadend", true);
        return;
    }
    keepAlive(id, true);
    if (!fire(id, generation, "loadstart", true))
        return;
    if (!request) {
        // Refused before anything was sent: a network error, told on a later turn as any.
        sayOnce(refusal.kind, refusal.text);
        later([this, id, generation] {
            if (Exchange* again = find(id); again && again->generation == generation && again->sending)
                fail(id, "error");
        });
        return;
    }
    Exchange& sent = *find(id);
    sent.handle = m_frame.send(
        request, [this](const std::string& text) { sayOnce("preflight", text); },
        [this, alive = std::weak_ptr<int>(m_lifetime), id, generation](LoadedResource answer) {
            if (alive.expired())
                return;
            if (!PageTurn::isTaken()) {
                answered(id, generation, answer);
                return;
            }
            auto kept = std::make_shared<LoadedResource>(std::move(answer));
            PageTurn::whenFree([this, alive, id, generation, kept] {
                if (!alive.expired())
                    answered(id, generation, *kept);
            });
        });
    if (sent.timeout != 0) {
        sent.timer =
            Foundation::Timer::create(sent.timeout / 1000.0, false,
                                      [this, alive = std::weak_ptr<int>(m_lifetime), id, generation](auto&) {
                                          if (alive.expired())
                                              return;
                                          later([this, id, generation] {
                                              if (Exchange* again = find(id);
                                                  again && again->generation == generation && again->sending)
                                                  fail(id, "timeout");
                                          });
                                      });
        Foundation::RunLoop::main().addTimer(sent.timer);
    }
}

void XmlHttpRequestBindings::answered(uint32_t id, uint64_t generation, const LoadedResource& answer)
{
    Exchange* exchange = find(id);
    if (!exchange || exchange->generation != generation || !exchange->sending)
        return;
    exchange->handle.reset();
    if (exchange->timer)
        std::exchange(exchange->timer, nullptr)->invalidate();
    if (m_heap.isDisabled()) { // the page's scripts were stopped: nothing more of it
        stopSending(*exchange);
        settle(id);
        return;
    }
    if (!takeAnswer(id, answer)) {
        fail(id, "error");
        return;
    }
    // The object stays kept (the answer is its only holder, maybe) until its events are fired.
    find(id)->state = HeadersReceived;
    if (fire(id, generation, "readystatechange")) {
        find(id)->state = Loading;
        if (fire(id, generation, "readystatechange") && fire(id, generation, "progress", true)) {
            Exchange& done = *find(id);
            done.state = Done;
            stopSending(done);
            if (fire(id, generation, "readystatechange") && fire(id, generation, "load", true))
                fire(id, generation, "loadend", true);
        }
    }
    settle(id);
}

bool XmlHttpRequestBindings::takeAnswer(uint32_t id, const LoadedResource& answer)
{
    Exchange& exchange = *find(id);
    if (answer.error)
        return false;
    const bool data = schemeOfURL(exchange.url) == "data";
    auto document = Foundation::URL::fromString(m_host.document().url());
    auto reached = Foundation::URL::fromString(answer.url.empty() ? exchange.url : answer.url);
    const bool crossOrigin =
        !data &&
        (exchange.crossOrigin || !(document && reached && CrossOrigin::sameOrigin(*document, *reached)));
    const std::string origin = document ? CrossOrigin::serialize(*document) : std::string("null");
    if (crossOrigin && !CrossOrigin::allowsReading(answer.headerFields, origin, exchange.withCredentials)) {
        sayOnce("Access-Control-Allow-Origin",
                "Access to XMLHttpRequest at '" + exchange.url + "' from origin '" + origin +
                    "' has been blocked: the answer does not let this origin read it (no "
                    "'Access-Control-Allow-Origin' for it)");
        return false;
    }
    exchange.crossOrigin = crossOrigin;
    exchange.status = data ? 200 : answer.statusCode;
    exchange.statusText = data ? std::string("OK") : reasonPhrase(answer.statusCode);
    exchange.responseURL = withoutFragmentOf(answer.url.empty() ? exchange.url : answer.url);
    exchange.answerFields = answer.headerFields;
    if (data)
        exchange.answerFields.set("Content-Type", answer.mimeType);
    std::string text;
    if (exchange.method != "HEAD") {
        LoadedResource decoded;
        decoded.body = answer.body;
        decoded.textEncodingName = answer.textEncodingName;
        if (exchange.mimeTypeOverride) {
            auto at = Foundation::asciiLowercase(*exchange.mimeTypeOverride).find("charset=");
            decoded.textEncodingName = at == std::string::npos
                                           ? std::string()
                                           : Foundation::trim(exchange.mimeTypeOverride->substr(at + 8));
        }
        if (exchange.responseType == "json") // JSON is UTF-8, whatever the answer says
            decoded.textEncodingName.clear();
        text = decoded.text();
    }
    recount(exchange);
    void* object = exchange.object;
    return m_heap.protect([&](duk_context* c) {
        duk_push_heapptr(c, object);
        ScriptBindings::pushString(c, text);
        duk_put_prop_string(c, -2, HiddenKeys::ResponseText);
        duk_del_prop_string(c, -1, HiddenKeys::ResponseJson);
        duk_pop(c);
    });
}

void XmlHttpRequestBindings::fail(uint32_t id, const char* event)
{
    Exchange* exchange = find(id);
    if (!exchange)
        return;
    const uint64_t generation = exchange->generation;
    stopSending(*exchange);
    exchange->state = Done;
    exchange->failed = true;
    exchange->status = 0;
    exchange->statusText.clear();
    exchange->responseURL.clear();
    exchange->answerFields = {};
    recount(*exchange);
    void* object = exchange->object;
    m_heap.protect([object](duk_context* c) {
        duk_push_heapptr(c, object);
        duk_del_prop_string(c, -1, HiddenKeys::ResponseText);
        duk_del_prop_string(c, -1, HiddenKeys::ResponseJson);
        duk_pop(c);
    });
    if (!exchange->synchronous && fire(id, generation, "readystatechange") &&
        fire(id, generation, event, true))
        fire(id, generation, "loadend", true);
    settle(id);
}

void XmlHttpRequestBindings::abort(uint32_t id)
{
    Exchange* exchange = find(id);
    if (!exchange)
        return;
    // Whatever was on its way for the request so far is dropped.
    const uint64_t generation = ++exchange->generation;
    const bool underWay = (exchange->state == Opened && exchange->sending) ||
                          exchange->state == HeadersReceived || exchange->state == Loading;
    if (underWay)
        fail(id, "abort");
    exchange = find(id);
    if (exchange && exchange->generation == generation && exchange->state == Done) {
        // Unless a handler opened it again meanwhile, it is as new (no event says so).
        exchange->state = Unsent;
        exchange->failed = true;
    }
}

bool XmlHttpRequestBindings::fire(uint32_t id, uint64_t generation, const char* type, bool progress)
{
    Exchange* exchange = find(id);
    if (!exchange || exchange->generation != generation)
        return false;
    double loaded = 0;
    void* object = exchange->object;
    if (progress && exchange->state >= Loading && !exchange->failed) {
        m_heap.protect([&](duk_context* c) {
            duk_push_heapptr(c, object);
            duk_get_prop_string(c, -1, HiddenKeys::ResponseText);
            loaded = double(duk_is_string(c, -1) ? duk_get_length(c, -1) : 0);
            duk_pop_2(c);
        });
    }
    m_bindings.fireAt(object, type, [&](duk_context* c) {
        if (!progress)
            return;
        duk_idx_t event = duk_get_top_index(c);
        duk_push_boolean(c, loaded > 0);
        duk_put_prop_string(c, event, "lengthComputable");
        putRequestNumber(c, event, "loaded", loaded);
        putRequestNumber(c, event, "total", loaded);
    });
    exchange = find(id);
    return exchange && exchange->generation == generation;
}

void XmlHttpRequestBindings::defineAnswer()
{
    auto text = [](duk_context* c, const Exchange& exchange) {
        if (exchange.state < Loading || exchange.failed) {
            duk_push_string(c, "");
            return;
        }
        duk_push_heapptr(c, exchange.object);
        duk_get_prop_string(c, -1, HiddenKeys::ResponseText);
        if (!duk_is_string(c, -1)) {
            duk_pop(c);
            duk_push_string(c, "");
        }
        duk_remove(c, -2);
    };
    duk_context* c = m_context;
    m_bindings.accessor(-1, "readyState", [this](duk_context* c) {
        duk_push_int(c, thisExchange(c).state);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "status", [this](duk_context* c) {
        const Exchange& exchange = thisExchange(c);
        duk_push_int(c, exchange.state < HeadersReceived || exchange.failed ? 0 : exchange.status);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "statusText", [this](duk_context* c) {
        const Exchange& exchange = thisExchange(c);
        ScriptBindings::pushString(
            c, exchange.state < HeadersReceived || exchange.failed ? std::string() : exchange.statusText);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "responseURL", [this](duk_context* c) {
        const Exchange& exchange = thisExchange(c);
        ScriptBindings::pushString(c, exchange.failed ? std::string() : exchange.responseURL);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "responseText", [this, text](duk_context* c) {
        const Exchange& exchange = thisExchange(c);
        if (!exchange.responseType.empty() && exchange.responseType != "text")
            throw DomError(
                "InvalidStateError",
                "Failed to read the 'responseText' property from 'XMLHttpRequest': The value is only "
                "accessible if the object's 'responseType' is '' or 'text' (was '" +
                    exchange.responseType + "').");
        text(c, exchange);
        return duk_ret_t(1);
    });
    m_bindings.accessor(-1, "response", [this, text](duk_context* c) {
        const Exchange& exchange = thisExchange(c);
        if (exchange.responseType != "json") {
            text(c, exchange);
            return duk_ret_t(1);
        }
        if (exchange.state != Done || exchange.failed) {
            duk_push_null(c);
            return duk_ret_t(1);
        }
        // Parsed once: the same object every time it is read.
        duk_push_heapptr(c, exchange.object);
        if (duk_get_prop_string(c, -1, HiddenKeys::ResponseJson)) {
            duk_remove(c, -2);
            return duk_ret_t(1);
        }
        duk_pop(c);
        duk_get_prop_string(c, -1, HiddenKeys::ResponseText);
        if (!duk_is_string(c, -1) ||
            duk_safe_call(
                c, [](duk_context* c, void*) { return duk_json_decode(c, -1), duk_ret_t(1); }, nullptr, 1,
                1) != DUK_EXEC_SUCCESS) {
            duk_pop(c);
            duk_push_null(c);
        }
        duk_dup_top(c);
        duk_put_prop_string(c, -3, HiddenKeys::ResponseJson);
        duk_remove(c, -2);
        return duk_ret_t(1);
    });
    duk_push_null(c);
    duk_put_prop_string(c, -2, "responseXML");
}

void XmlHttpRequestBindings::defineSettings()
{
    m_bindings.accessor(
        -1, "responseType",
        [this](duk_context* c) {
            ScriptBindings::pushString(c, thisExchange(c).responseType);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Exchange& exchange = thisExchange(c);
            std::string type = ScriptBindings::stringArgument(c, 0);
            if (exchange.state == Loading || exchange.state == Done)
                throw DomError("InvalidStateError",
                               "Failed to set the 'responseType' property on 'XMLHttpRequest': "
                               "The response type cannot be set if the object's state is "
                               "LOADING or DONE.");
            if (exchange.state == Opened && exchange.synchronous)
                throw DomError("InvalidAccessError",
                               "Failed to set the 'responseType' property on "
                               "'XMLHttpRequest': The response type cannot be changed for "
                               "synchronous requests made from a document.");
            // Types it cannot give (an ArrayBuffer, a Blob, a document) are ignored, as unknown ones are.
            if (type.empty() || type == "text" || type == "json")
                exchange.responseType = type;
            return duk_ret_t(0);
        });
    m_bindings.accessor(
        -1, "timeout",
        [this](duk_context* c) {
            duk_push_uint(c, thisExchange(c).timeout);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Exchange& exchange = thisExchange(c);
            if (exchange.state == Opened && exchange.synchronous)
                throw DomError("InvalidAccessError",
                               "Failed to set the 'timeout' property on 'XMLHttpRequest': "
                               "Timeouts cannot be set for synchronous requests made from a "
                               "document.");
            exchange.timeout = duk_to_uint32(c, 0);
            return duk_ret_t(0);
        });
    m_bindings.accessor(
        -1, "withCredentials",
        [this](duk_context* c) {
            duk_push_boolean(c, thisExchange(c).withCredentials);
            return duk_ret_t(1);
        },
        [this](duk_context* c) {
            Exchange& exchange = thisExchange(c);
            if ((exchange.state != Unsent && exchange.state != Opened) || exchange.sending)
                throw DomError("InvalidStateError",
                               "Failed to set the 'withCredentials' property on "
                               "'XMLHttpRequest': The value may only be set if the object's "
                               "state is UNSENT or OPENED.");
            exchange.withCredentials = duk_to_boolean(c, 0);
            return duk_ret_t(0);
        });
}

void XmlHttpRequestBindings::stopSending(Exchange& exchange)
{
    exchange.sending = false;
    exchange.handle.reset();
    if (exchange.timer)
        std::exchange(exchange.timer, nullptr)->invalidate();
}

void XmlHttpRequestBindings::settle(uint32_t id)
{
    // A handler may have sent it again meanwhile: then it stays kept.
    if (Exchange* exchange = find(id); exchange && !exchange->sending)
        keepAlive(id, false);
}

void XmlHttpRequestBindings::keepAlive(uint32_t id, bool keep)
{
    Exchange* exchange = find(id);
    if (!exchange)
        return;
    void* object = exchange->object;
    m_heap.protect([&](duk_context* c) {
        duk_push_heapptr(c, m_sent);
        if (keep) {
            duk_push_heapptr(c, object);
            duk_put_prop_index(c, -2, id);
        } else {
            duk_del_prop_index(c, -2, id);
        }
        duk_pop(c);
    });
}

void XmlHttpRequestBindings::forget(uint32_t id)
{
    auto it = m_exchanges.find(id);
    if (it == m_exchanges.end())
        return;
    it->second.handle.reset();
    if (it->second.timer)
        it->second.timer->invalidate();
    m_nativeBytes -= it->second.countedBytes;
    m_exchanges.erase(it);
}

void XmlHttpRequestBindings::recount(Exchange& exchange)
{
    // The exchange with the map's node and the allocator's headers, and its texts.
    size_t bytes = sizeof(Exchange) + 4 * sizeof(void*) + 64 + exchange.method.size() + exchange.url.size() +
                   exchange.statusText.size() + exchange.responseURL.size();
    for (const auto& [name, value] : exchange.fields)
        bytes += name.size() + value.size() + 2 * sizeof(std::string);
    for (const auto& [name, value] : exchange.answerFields)
        bytes += name.size() + value.stringValue().size() + 64;
    m_nativeBytes = m_nativeBytes - exchange.countedBytes + bytes;
    exchange.countedBytes = bytes;
}

void XmlHttpRequestBindings::sayOnce(const std::string& kind, const std::string& text)
{
    if (m_said.insert(kind).second)
        m_host.console("error", text);
}

// A client that sends no requests (a page alone) fails each, on a later turn as any failure comes.
std::shared_ptr<void> PageClient::pageSendsRequest(Page&, const Foundation::URLRequestPtr& request,
                                                   std::function<void(LoadedResource)> done)
{
    LoadedResource failed;
    failed.error =
        Foundation::urlError(Foundation::URLErrorUnsupportedURL, request ? request->url() : std::nullopt);
    Dispatch::Queue::main().async(
        [done = std::move(done), failed = std::move(failed)]() mutable { done(std::move(failed)); });
    return nullptr;
}

LoadedResource PageClient::pageSendsRequestNow(Page&, const Foundation::URLRequestPtr& request,
                                               std::chrono::nanoseconds)
{
    LoadedResource failed;
    failed.error =
        Foundation::urlError(Foundation::URLErrorUnsupportedURL, request ? request->url() : std::nullopt);
    return failed;
}

void XmlHttpRequestBindings::later(std::function<void()> work)
{
    ScriptBindings::later(m_lifetime, std::move(work));
}

} // namespace WebKit
