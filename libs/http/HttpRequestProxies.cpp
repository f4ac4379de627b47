// Choosing the proxy a request goes through: the one its owner set, else the system's for
// its URL, which may be the answer of a proxy auto-configuration script. The request then
// waits while the script is fetched (a request of its own on the shared queue, or a file
// read on the request's run loop) and run by the page host's script engine for its URL.
//
// A script that cannot be fetched, read or run, or that answers nothing usable, leaves the
// request without a proxy: it goes direct, and the log says why. Only settings that name a
// script at no usable address fail the request (code 6).
#include "libs/http/HttpRequest.h"

#include "libs/http/detail/HttpRequestClassState.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Timer.h"
#include "platform/network/NetworkError.h"
#include "platform/network/Proxies.h"
#include "platform/webkit/ProxyAutoConfig.h"

#include <array>

using namespace Foundation;

namespace {

constexpr size_t PACFileReadChunk = 16384;

// Where a URL points, without any user name or password it carries (those are never logged).
std::string addressWithoutCredentials(const std::optional<URL>& url)
{
    if (!url)
        return {};
    std::string address = url->scheme().value_or("") + "://" + url->host().value_or("");
    if (url->port())
        address.append(":").append(std::to_string(*url->port()));
    return address + url->percentEncodedPath();
}

// Widens (or narrows again) the shared queue while a script request is in flight, so that
// the requests waiting for scripts never hold every place the script requests need.
void widenSharedQueue(int change)
{
    auto& state = httpRequestClassState();
    std::lock_guard lock(state.sharedQueueWidthLock);
    state.sharedQueue->setMaxConcurrentOperationCount(state.sharedQueue->maxConcurrentOperationCount() +
                                                      change);
}

} // namespace

bool HttpRequest::configureProxies()
{
    if (isPACFileRequest() || proxyHost() || proxyPort() != 0)
        return true;
    if (PACurl()) {
        fetchPACFile();
        return false;
    }
    auto target = url();
    if (!target)
        return true;
    Array proxies = CFNetwork::copyProxiesForURL(*target, CFNetwork::copySystemProxySettings());
    if (!proxies.empty()) {
        const Value& scriptLocation = proxies.front()[CFNetwork::ProxyAutoConfigurationURLKey];
        if (!scriptLocation.isNull()) {
            setPACurl(URL::fromString(scriptLocation.stringValue()));
            if (!PACurl()) {
                failForProxyInformation(nullptr);
                return false;
            }
            fetchPACFile();
            return false;
        }
    }
    takeFirstProxy(proxies);
    return true;
}

void HttpRequest::takeFirstProxy(const Array& proxies)
{
    if (proxies.empty())
        return;
    const Value& first = proxies.front();
    const Value& host = first[CFNetwork::ProxyHostNameKey];
    if (host.isNull() || host.stringValue().empty())
        return;
    setProxyHost(host.stringValue());
    setProxyPort(first[CFNetwork::ProxyPortNumberKey].intValue());
    setProxyType(first[CFNetwork::ProxyTypeKey].stringValue());
}

void HttpRequest::fetchPACFile()
{
    std::optional<URL> script = PACurl();
    if (!script)
        return;
    auto keep = self<HttpRequest>();
    if (script->isFileURL()) {
        auto stream = InputStream::withFileAtPath(script->path());
        setPACFileData(std::nullopt);
        setPACFileReadStream(stream);
        m_PACFileClient = std::make_shared<StreamClient>(keep, &HttpRequest::handlePACFileEvent);
        stream->setDelegate(m_PACFileClient);
        RunLoop& loop = RunLoop::current();
        stream->scheduleInRunLoop(loop, runLoopMode());
        std::weak_ptr<HttpRequest> weak = keep;
        m_PACReadTimer = Timer::create(timeOutSeconds(), false, [weak](Timer&) {
            if (auto request = weak.lock())
                request->timeOutPACRead();
        });
        loop.addTimer(m_PACReadTimer, runLoopMode());
        stream->open();
        return;
    }
    std::string scheme = lowercase(script->scheme().value_or(""));
    if (scheme != "http" && scheme != "https") {
        startRequest();
        return;
    }
    auto fetch = HttpRequest::requestWithURL(*script);
    fetch->setIsPACFileRequest(true);
    fetch->setTimeOutSeconds(timeOutSeconds());
    if (isSynchronous()) {
        fetch->startSynchronous();
        runDownloadedPACFile(*fetch);
        return;
    }
    setPACFileRequest(fetch);
    fetch->setQueuePriority(Operation::QueuePriority::High);
    // The script request reports on the network thread; the waiting request goes on in a
    // later turn of its own loop, after the script request has wound down.
    std::weak_ptr<HttpRequest> weakFetch = fetch;
    Block finished = [keep, weakFetch] {
        if (auto done = weakFetch.lock())
            keep->performOnRequestThread([keep, done] { keep->finishedDownloadingPACFile(done); });
    };
    fetch->setCompletionBlock(finished);
    fetch->setFailedBlock(finished);
    widenSharedQueue(+1);
    fetch->startAsynchronous();
}

void HttpRequest::finishedDownloadingPACFile(const std::shared_ptr<HttpRequest>& request)
{
    widenSharedQueue(-1);
    setPACFileRequest(nullptr);
    runDownloadedPACFile(*request);
}

void HttpRequest::runDownloadedPACFile(const HttpRequest& fetch)
{
    ErrorPtr failure = fetch.error();
    std::optional<std::string> script;
    int status = fetch.responseStatusCode();
    // An error page is no script.
    if (!failure && status >= 200 && status < 300)
        script = fetch.responseString();
    if (!script) {
        logDirect(failure ? failure->localizedDescription()
                          : format("it could not be fetched (status %d)", status));
        startRequest();
        return;
    }
    runPACScript(*script);
    startRequest();
}

void HttpRequest::runPACScript(const std::string& script)
{
    std::optional<URL> target = url();
    if (!target)
        return;
    ErrorPtr scriptError;
    std::optional<Array> proxies = WebKit::ProxyAutoConfig::proxiesForURL(script, *target, &scriptError);
    if (!proxies) {
        logDirect(scriptError ? scriptError->localizedDescription() : std::string("it gave no answer"));
        return;
    }
    takeFirstProxy(*proxies);
}

void HttpRequest::handlePACFileEvent(unsigned event)
{
    auto stream = PACFileReadStream();
    if (!stream)
        return;
    if (event == unsigned(StreamEvent::HasBytesAvailable)) {
        std::array<uint8_t, PACFileReadChunk> buffer;
        int64_t read = stream->read(buffer.data(), buffer.size());
        if (read > 0) {
            Data data = PACFileData().value_or(Data());
            data.append(buffer.data(), size_t(read));
            setPACFileData(std::move(data));
        }
    } else if (event == unsigned(StreamEvent::EndEncountered) ||
               event == unsigned(StreamEvent::ErrorOccurred)) {
        endPACFileRead(event == unsigned(StreamEvent::EndEncountered), stream->streamError());
    }
}

void HttpRequest::timeOutPACRead()
{
    if (PACFileReadStream())
        endPACFileRead(false, httpRequestClassState().requestTimedOutError);
}

void HttpRequest::endPACFileRead(bool atEnd, const ErrorPtr& failure)
{
    if (m_PACReadTimer) {
        m_PACReadTimer->invalidate();
        m_PACReadTimer.reset();
    }
    if (auto stream = PACFileReadStream()) {
        stream->close();
        stream->removeFromRunLoop(RunLoop::current(), runLoopMode());
        setPACFileReadStream(nullptr);
    }
    std::optional<Data> data = PACFileData();
    setPACFileData(std::nullopt);
    if (!atEnd) {
        logDirect(failure ? failure->localizedDescription() : std::string("it could not be read"));
        startRequest();
        return;
    }
    std::string bytes = data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : "";
    runPACScript(isValidUTF8(bytes) ? bytes : latin1ToUTF8(bytes));
    startRequest();
}

void HttpRequest::logDirect(const std::string& why)
{
    log("HttpRequest: the proxy auto-configuration script %@ chose no proxy for %@, which goes direct: %@",
        addressWithoutCredentials(PACurl()), addressWithoutCredentials(url()), why);
}

void HttpRequest::failForProxyInformation(const ErrorPtr& underlying)
{
    log("HttpRequest: the proxy auto-configuration script %@ gave no proxies for %@: %@",
        addressWithoutCredentials(PACurl()), addressWithoutCredentials(url()),
        underlying ? underlying->localizedDescription() : std::string("no script address"));
    failWithError(makeHttpRequestError(HttpRequestCannotBuildRequestError,
                                       HttpRequestErrorText::UnableToObtainProxyInformation, underlying));
}
