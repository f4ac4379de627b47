// XMLHttpRequest in a page's script bindings: requests the page's script sends, through its client
// (PageClient::pageSendsRequest) as the page's other loads go, and their answers as script reads
// them (readyState, status and statusText, the answer's header fields, responseText, and response as
// text or JSON), with their events (readystatechange, loadstart, progress, load, error, abort,
// timeout, loadend) to listeners and to the `on…` handler properties; a request's own time-out, and
// abort().
//
// As browsers have it: a request to the page's origin sends what script set (but the header fields
// that are the browser's own); one to another origin goes once that origin gave its leave when it
// needs it (any but GET, HEAD or POST with the header fields a form could send: CorsPreflight asks),
// without cookies unless withCredentials asks for them, and its answer is the page's only when it says so
// ("Access-Control-Allow-Origin"); else, as for an address of another scheme than http, https or
// data, the request fails as a network error and nothing of the answer reaches the page. A
// synchronous request (open(…, false)) waits for its answer within what the running script entry
// has left, so a server that never answers holds the main loop no longer than a runaway script does
// (and its page is stopped as one). A request that is sent keeps its script object alive until it
// ends.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "platform/foundation/Value.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/ScriptHeap.h"
#include "platform/webkit/detail/CrossOrigin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Foundation {
class Timer;
}

namespace WebKit {

class FrameCalls;
class ScriptBindings;
class ScriptHost;
struct LoadedResource;

class XmlHttpRequestBindings final : public BindingFamily {
public:
    XmlHttpRequestBindings(ScriptBindings& bindings, FrameCalls& frame);
    ~XmlHttpRequestBindings();
    void install() override;

private:
    enum State { Unsent = 0, Opened = 1, HeadersReceived = 2, Loading = 3, Done = 4 };
    // One request object's state (its answer's text lives in its script object).
    struct Exchange {
        void* object = nullptr;
        State state = Unsent;
        bool sending = false; // sent, its answer not in yet
        bool synchronous = false;
        bool withCredentials = false;
        bool crossOrigin = false; // the request, or the answer it came to, is of another origin
        bool failed = false;      // it ended as a network error (or an abort or time-out)
        std::string method;
        std::string url;
        CrossOrigin::HeaderFields fields; // as script set them
        uint32_t timeout = 0;             // milliseconds; 0: none of its own
        std::string responseType;         // "", "text" or "json"
        std::optional<std::string> mimeTypeOverride;
        int status = 0;
        std::string statusText;
        std::string responseURL;
        Foundation::Dictionary answerFields;
        std::shared_ptr<void> handle; // the client's, while it is sent
        std::shared_ptr<Foundation::Timer> timer;
        uint64_t generation = 0; // open(), abort() and the answer's end begin a new one
        size_t countedBytes = 0;
    };

    // The constructor and its prototype, made when script first asks for them.
    void makeInterface();
    void defineMethods();
    void defineOpenAndSend();
    void defineAnswer();
    void defineSettings();
    Exchange& thisExchange(duk_context* context);
    Exchange* find(uint32_t id);
    uint32_t idOf(duk_context* context, duk_idx_t object) const;

    void open(duk_context* context, Exchange& exchange, uint32_t id);
    void send(duk_context* context, Exchange& exchange, uint32_t id);
    // Why a request may not go: a kind of reason (the console says each once a page) and the word.
    struct Refusal {
        std::string kind;
        std::string text;
    };
    // The request as it goes out, or none and why.
    Foundation::URLRequestPtr buildRequest(Exchange& exchange, std::optional<std::string> body,
                                           Refusal& refusal);
    void answered(uint32_t id, uint64_t generation, const LoadedResource& answer);
    // Takes the answer in: false when it is no answer the page may read.
    bool takeAnswer(uint32_t id, const LoadedResource& answer);
    // The request ends as a network error (`event` "error"), a time-out or an abort: its state
    // done, its answer gone, and readystatechange, the event and loadend fired (not for a
    // synchronous one, whose send() throws).
    void fail(uint32_t id, const char* event);
    void abort(uint32_t id);
    // Fires `type` at the exchange's object; false when the exchange went or began anew meanwhile
    // (a handler called open() or abort()).
    bool fire(uint32_t id, uint64_t generation, const char* type, bool progress = false);
    // The request is no longer under way: its client's handle (which cancels it) and timer go.
    void stopSending(Exchange& exchange);
    // A request no longer under way lets its object go (once nothing on its way needs it).
    void settle(uint32_t id);
    void keepAlive(uint32_t id, bool keep);
    void forget(uint32_t id);
    void recount(Exchange& exchange);
    // The console's word on something refused for `kind` of reason: once a page.
    void sayOnce(const std::string& kind, const std::string& text);
    // `work` on a later turn, while the bindings are there (once the pages' turn is free).
    void later(std::function<void()> work);

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    ScriptHeap& m_heap;
    ScriptHost& m_host;
    duk_context* m_context;
    void* m_constructor = nullptr;
    void* m_prototype = nullptr;
    void* m_sent = nullptr; // the objects of the requests sent, by id, kept until they end
    void* m_finalizer = nullptr;
    uint32_t m_nextId = 1;
    std::unordered_map<uint32_t, Exchange> m_exchanges;
    size_t m_nativeBytes = 0;
    std::set<std::string, std::less<>> m_said;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit
