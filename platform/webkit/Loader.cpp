#include "platform/webkit/Loader.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLError.h"

#include <filesystem>

namespace WebKit {

using Foundation::URLRequestPtr;

namespace {

// The platform's code for a file that is not there.
constexpr int kURLErrorFileDoesNotExist = -1100;

std::string schemeOf(const URLRequestPtr& request)
{
    auto url = request ? request->url() : std::nullopt;
    return url && url->scheme() ? Foundation::lowercase(*url->scheme()) : std::string();
}

// The bytes percent escapes stand for; a "%" without two hex digits stays as written.
std::string percentDecodedBytes(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() && text[i] == '%' ? Foundation::hexDigitValue(text[i + 1]) : -1;
        int low = high >= 0 ? Foundation::hexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            bytes += text[i];
            continue;
        }
        bytes += char(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// "data:[<type>][;charset=<name>][;base64],<payload>" as the document or resource it holds.
LoadedResource decodeDataURL(const std::string& url)
{
    LoadedResource resource;
    resource.url = url;
    size_t comma = url.find(',');
    if (comma == std::string::npos) {
        resource.error = Foundation::urlError(Foundation::URLErrorBadURL, Foundation::URL::fromString(url));
        return resource;
    }
    std::string header = url.substr(5, comma - 5);
    std::string payload = url.substr(comma + 1);
    bool base64 = false;
    auto parameters = Foundation::componentsSeparatedByString(header, ";");
    resource.mimeType = Foundation::lowercase(Foundation::trim(parameters.front()));
    if (resource.mimeType.empty())
        resource.mimeType = "text/plain";
    for (size_t i = 1; i < parameters.size(); ++i) {
        std::string parameter = Foundation::trim(parameters[i]);
        if (Foundation::lowercase(parameter) == "base64")
            base64 = true;
        else if (Foundation::lowercase(parameter).starts_with("charset="))
            resource.textEncodingName = parameter.substr(8);
    }
    std::string bytes = percentDecodedBytes(payload);
    if (base64) {
        auto data = Foundation::Data::fromBase64(bytes);
        if (!data) {
            resource.error = Foundation::urlError(Foundation::URLErrorCannotDecodeContentData,
                                                  Foundation::URL::fromString(url));
            return resource;
        }
        bytes = data->toString();
    }
    resource.body = std::move(bytes);
    return resource;
}

std::string mimeTypeForExtension(const std::string& extension)
{
    static const std::pair<const char*, const char*> kTypes[] = {
        {"html", "text/html"},     {"htm", "text/html"},         {"txt", "text/plain"}, {"css", "text/css"},
        {"js", "text/javascript"}, {"json", "application/json"}, {"png", "image/png"},  {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},    {"gif", "image/gif"},         {"xml", "text/xml"},
    };
    std::string lower = Foundation::lowercase(extension);
    for (const auto& [ext, type] : kTypes)
        if (lower == ext)
            return type;
    return "application/octet-stream";
}

// A body past the load's limit, refused in the line the URL loading says of one from the network,
// wherever it came from.
LoadedResource refusedAsTooLarge(const std::string& url, size_t limitBytes)
{
    Foundation::log("URL loading: %s is larger than the limit of %llu bytes; refused", url,
                    static_cast<unsigned long long>(limitBytes));
    LoadedResource refused;
    refused.error = tooLargeError(limitBytes, url);
    return refused;
}

LoadedResource readFile(const Foundation::URL& url, size_t limitBytes)
{
    LoadedResource resource;
    resource.url = url.absoluteString();
    std::error_code error;
    if (auto size = std::filesystem::file_size(url.path(), error); !error && size > limitBytes)
        return refusedAsTooLarge(resource.url, limitBytes);
    auto data = Foundation::Data::contentsOfFile(url.path());
    if (!data) {
        resource.error = Foundation::urlError(kURLErrorFileDoesNotExist, url);
        return resource;
    }
    resource.mimeType = mimeTypeForExtension(url.pathExtension());
    resource.body = data->toString();
    return resource;
}

} // namespace

Foundation::ErrorPtr webKitError(int code, const std::string& failingURL)
{
    const char* description =
        code == WebKitErrorCannotShowURL                        ? "The URL can’t be shown"
        : code == WebKitErrorFrameLoadInterruptedByPolicyChange ? "Frame load interrupted"
        : code == WebKitErrorPlugInWillHandleLoad               ? "Plug-in handled load"
                                                  : "Content with specified MIME type can’t be shown";
    Foundation::Dictionary info{{Foundation::LocalizedDescriptionKey, description}};
    info.set(Foundation::URLErrorFailingURLErrorKey, failingURL);
    info.set(Foundation::URLErrorFailingURLStringErrorKey, failingURL);
    return Foundation::Error::create(WebKitErrorDomain, code, std::move(info));
}

Foundation::ErrorPtr tooLargeError(size_t limitBytes, const std::string& failingURL)
{
    std::string limit = limitBytes >= (1u << 20) && limitBytes % (1u << 20) == 0
                            ? Foundation::format("%zu MB", limitBytes >> 20)
                            : Foundation::format("%zu bytes", limitBytes);
    Foundation::Dictionary info{{Foundation::LocalizedDescriptionKey,
                                 "The document is larger than the web view's limit of " + limit}};
    info.set(Foundation::URLErrorFailingURLErrorKey, failingURL);
    info.set(Foundation::URLErrorFailingURLStringErrorKey, failingURL);
    return Foundation::Error::create(Foundation::URLErrorDomain, Foundation::URLErrorDataLengthExceedsMaximum,
                                     std::move(info));
}

std::string LoadedResource::text() const
{
    std::string charset = Foundation::lowercase(textEncodingName);
    if (!charset.empty() && charset != "utf-8" && charset != "utf8")
        if (auto converted = Foundation::decodeCharset(body, charset))
            return *converted;
    if (Foundation::isValidUTF8(body))
        return body;
    return Foundation::fromUTF16(Foundation::toUTF16(body));
}

// Collects one connection's answer for its loader. The connection keeps this delegate alive
// until the load ends; the loader may be gone by then.
class Loader::Delegate : public Foundation::URLConnectionDelegate {
public:
    explicit Delegate(std::weak_ptr<Loader> loader) : m_loader(std::move(loader)) {}

    URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                  const URLRequestPtr& request,
                                  const Foundation::URLResponsePtr& redirectResponse) override
    {
        auto loader = m_loader.lock();
        // A copy: the policy may cancel the load, which lets go of the loader's own.
        auto policy = loader ? loader->m_redirectPolicy : nullptr;
        if (!redirectResponse || !policy || policy(request))
            return request;
        connection->cancel();
        LoadedResource refused;
        refused.error = webKitError(WebKitErrorFrameLoadInterruptedByPolicyChange,
                                    request->url() ? request->url()->absoluteString() : std::string());
        loader->answerLocally(std::move(refused));
        return nullptr;
    }

    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override
    {
        m_resource = {};
        if (response->url())
            m_resource.url = response->url()->absoluteString();
        m_resource.mimeType = Foundation::lowercase(response->mimeType().value_or(""));
        m_resource.textEncodingName = response->textEncodingName().value_or("");
        if (auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response)) {
            m_resource.statusCode = http->statusCode();
            m_resource.headerFields = http->allHeaderFields();
        }
        auto loader = m_loader.lock();
        if (!loader || !loader->m_responsePolicy)
            return;
        // A copy: the policy may cancel the load, which lets go of the loader's own.
        auto policy = loader->m_responsePolicy;
        if (!policy(m_resource)) {
            connection->cancel();
            m_resource.stoppedAtResponse = true;
            loader->finish(std::move(m_resource));
        } else if (response->expectedContentLength() > 0 &&
                   uint64_t(response->expectedContentLength()) > loader->m_limits.bodyBytes) {
            refuseTooLarge(connection, *loader);
        }
    }
    void didReceiveData(const Foundation::URLConnectionPtr& connection, const Foundation::Data& data) override
    {
        m_resource.body.append(data.view());
        auto loader = m_loader.lock();
        if (!loader)
            return;
        if (loader->m_responsePolicy && m_resource.body.size() > loader->m_limits.bodyBytes) {
            refuseTooLarge(connection, *loader);
            return;
        }
        // A copy: it may cancel the load, which lets go of the loader's own.
        if (auto received = loader->m_received)
            received(data.length());
    }
    void didFinishLoading(const Foundation::URLConnectionPtr&) override
    {
        if (auto loader = m_loader.lock())
            loader->finish(std::move(m_resource));
    }
    void didFailWithError(const Foundation::URLConnectionPtr&, const Foundation::ErrorPtr& error) override
    {
        auto loader = m_loader.lock();
        if (!loader)
            return;
        LoadedResource failed;
        failed.error = error;
        // The connection's body limit is the loader's: the error names it as the web view does.
        if (error && error->domain() == Foundation::URLErrorDomain &&
            error->code() == Foundation::URLErrorDataLengthExceedsMaximum) {
            std::string url = error->userInfo()[Foundation::URLErrorFailingURLStringErrorKey].stringValue();
            failed.error = tooLargeError(loader->m_limits.bodyBytes, url.empty() ? loader->m_url : url);
        }
        loader->finish(std::move(failed));
    }

private:
    // With a response policy the connection reads unbounded (its own limit would refuse a long
    // answer before the policy saw it), so the body limit is kept here.
    void refuseTooLarge(const Foundation::URLConnectionPtr& connection, Loader& loader)
    {
        connection->cancel();
        loader.finish(refusedAsTooLarge(m_resource.url.empty() ? loader.m_url : m_resource.url,
                                        loader.m_limits.bodyBytes));
    }

    std::weak_ptr<Loader> m_loader;
    LoadedResource m_resource;
};

bool Loader::canLoad(const URLRequestPtr& request)
{
    std::string scheme = schemeOf(request);
    return scheme == "about" || scheme == "data" || scheme == "file" ||
           Foundation::URLConnection::canHandleRequest(request);
}

Loader::Loader(Key, Completion completion) : m_completion(std::move(completion)) {}

Loader::~Loader()
{
    if (m_connection)
        m_connection->cancel();
}

std::shared_ptr<Loader> Loader::start(const URLRequestPtr& request, Completion completion,
                                      RedirectPolicy redirectPolicy, Limits limits,
                                      ResponsePolicy responsePolicy)
{
    Foundation::checkMainThread();
    auto loader = std::make_shared<Loader>(Key{}, std::move(completion));
    loader->m_redirectPolicy = std::move(redirectPolicy);
    loader->m_responsePolicy = std::move(responsePolicy);
    loader->m_limits = limits;
    loader->m_url = request && request->url() ? request->url()->absoluteString() : std::string();
    if (auto local = localAnswer(request, limits))
        loader->answerLocally(std::move(*local));
    else
        loader->startConnection(request);
    return loader;
}

std::optional<LoadedResource> Loader::localAnswer(const URLRequestPtr& request, Limits limits)
{
    std::string scheme = schemeOf(request);
    if (scheme == "data") {
        std::string url = request->url()->absoluteString();
        LoadedResource decoded = decodeDataURL(url);
        if (!decoded.error && decoded.body.size() > limits.bodyBytes)
            return refusedAsTooLarge(url, limits.bodyBytes);
        return decoded;
    }
    if (scheme == "about") {
        LoadedResource blank;
        blank.url = request->url()->absoluteString();
        blank.mimeType = "text/html";
        return blank;
    }
    if (scheme == "file")
        return readFile(*request->url(), limits.bodyBytes);
    return std::nullopt;
}

LoadedResource Loader::loadNow(const URLRequestPtr& request, RedirectPolicy redirectPolicy, Limits limits,
                               std::chrono::nanoseconds wait)
{
    Foundation::checkMainThread();
    if (auto local = localAnswer(request, limits))
        return std::move(*local);
    std::optional<LoadedResource> answer;
    auto loader =
        std::make_shared<Loader>(Key{}, [&answer](LoadedResource resource) { answer = std::move(resource); });
    loader->m_redirectPolicy = std::move(redirectPolicy);
    loader->m_limits = limits;
    loader->m_url = request && request->url() ? request->url()->absoluteString() : std::string();
    loader->m_mode = WaitingRunLoopMode;
    loader->startConnection(request);
    if (!answer)
        Foundation::RunLoop::current().runUntil([&answer] { return answer.has_value(); },
                                                std::chrono::duration_cast<std::chrono::milliseconds>(wait),
                                                WaitingRunLoopMode);
    if (!answer) {
        loader->cancel();
        LoadedResource late;
        late.error =
            Foundation::urlError(Foundation::URLErrorTimedOut, request ? request->url() : std::nullopt);
        return late;
    }
    return std::move(*answer);
}

void Loader::startConnection(const URLRequestPtr& request)
{
    auto delegate = std::make_shared<Delegate>(weakSelf<Loader>());
    auto bounded = request->mutableCopy();
    if (!m_responsePolicy)
        bounded->setBodyLimit(m_limits.bodyBytes);
    if (m_limits.time.count() > 0)
        bounded->setTotalTimeLimit(m_limits.time);
    m_connection = Foundation::URLConnection::create(bounded, delegate, false);
    if (!m_connection) {
        LoadedResource failed;
        failed.error = Foundation::urlError(Foundation::URLErrorBadURL);
        answerLocally(std::move(failed));
        return;
    }
    m_connection->scheduleInRunLoop(Foundation::RunLoop::main(),
                                    m_mode.empty() ? Foundation::RunLoopCommonModes : m_mode);
    m_connection->start();
}

void Loader::answerLocally(LoadedResource resource)
{
    if (!m_mode.empty()) { // the caller waits for it (loadNow)
        finish(std::move(resource));
        return;
    }
    Dispatch::Queue::main().async([weak = weakSelf<Loader>(), resource = std::move(resource)]() mutable {
        if (auto loader = weak.lock())
            loader->finish(std::move(resource));
    });
}

void Loader::finish(LoadedResource resource)
{
    m_connection.reset();
    if (auto completion = std::move(m_completion)) {
        m_completion = nullptr;
        completion(std::move(resource));
    }
}

void Loader::cancel()
{
    m_completion = nullptr;
    m_received = nullptr;
    m_redirectPolicy = nullptr;
    m_responsePolicy = nullptr;
    if (auto connection = std::move(m_connection))
        connection->cancel();
}

} // namespace WebKit
