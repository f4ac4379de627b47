#include "sdk/hvx/requests/HVXCachedFile.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/String.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/system/Crypto.h"
#include "sdk/hvx/requests/detail/HVXMNSURLConnectionFactory.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include <algorithm>

#include <sys/stat.h>
#include <sys/time.h>

// The connection's delegate: it holds the file weakly, so a running download never keeps a
// file alive, and a file that goes away cancels its download.
class HVXCachedFile::Download : public Foundation::URLConnectionDelegate {
public:
    explicit Download(std::weak_ptr<HVXCachedFile> file) : m_file(std::move(file)) {}

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr&,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override
    {
        auto file = current();
        return file ? file->willSendRequest(request, redirectResponse) : nullptr;
    }
    void didReceiveResponse(const Foundation::URLConnectionPtr&,
                            const Foundation::URLResponsePtr& response) override
    {
        if (auto file = current())
            file->didReceiveResponse(response);
    }
    void didReceiveData(const Foundation::URLConnectionPtr&, const Foundation::Data& data) override
    {
        if (auto file = current())
            file->didReceiveData(data);
    }
    Foundation::CachedURLResponsePtr willCacheResponse(const Foundation::URLConnectionPtr&,
                                                       const Foundation::CachedURLResponsePtr&) override
    {
        // The file is the cache: the platform's cache keeps no second copy.
        return nullptr;
    }
    void didFinishLoading(const Foundation::URLConnectionPtr&) override
    {
        if (auto file = current())
            file->didFinishLoading();
    }
    void didFailWithError(const Foundation::URLConnectionPtr&, const Foundation::ErrorPtr& error) override
    {
        if (auto file = current())
            file->didFail(error);
    }

private:
    // The file, while this is still its download.
    std::shared_ptr<HVXCachedFile> current() const
    {
        auto file = m_file.lock();
        return file && file->m_download.get() == this ? file : nullptr;
    }

    std::weak_ptr<HVXCachedFile> m_file;
};

HVXCachedFile::HVXCachedFile(std::weak_ptr<HVXCachedFileDelegate> delegate,
                             std::optional<Foundation::URL> url)
    : m_delegate(std::move(delegate)), m_sourceURL(url), m_httpDestinationURL(std::move(url))
{
}

HVXCachedFile::~HVXCachedFile()
{
    m_delegate.reset();
    clear();
}

const std::string& HVXCachedFile::filePath()
{
    if (!m_filePath) {
        if (!m_sourceURL) {
            static const std::string none;
            return none;
        }
        std::optional<std::string> host = m_sourceURL->host();
        std::string folder = host && !host->empty() ? *host : "@local";
        m_filePath = Foundation::Sandbox::cachesDirectory() + "/" + folder + "/" +
                     System::Crypto::md5(m_sourceURL->absoluteString()).hexString();
    }
    return *m_filePath;
}

std::optional<Foundation::Data> HVXCachedFile::contentAsData()
{
    if (filePath().empty())
        return std::nullopt;
    return Foundation::FileManager::defaultManager().contentsAtPath(filePath());
}

std::optional<std::string> HVXCachedFile::contentAsString()
{
    std::optional<Foundation::Data> data = contentAsData();
    if (!data)
        return std::nullopt;
    std::string text = data->toString();
    if (!Foundation::isValidUTF8(text))
        return std::nullopt;
    return text;
}

bool HVXCachedFile::fileExists()
{
    return !filePath().empty() && Foundation::FileManager::defaultManager().fileExistsAtPath(filePath());
}

std::optional<std::string> HVXCachedFile::fileModificationDate()
{
    struct stat status {};
    if (filePath().empty() || ::stat(filePath().c_str(), &status) != 0)
        return std::nullopt;
    std::lock_guard lock(formatterLock());
    return formatterForHTTPDate().stringFromDate(Foundation::Date(double(status.st_mtim.tv_sec)));
}

void HVXCachedFile::validate()
{
    start(false);
}

void HVXCachedFile::validateWithCacheBuster()
{
    start(true);
}

void HVXCachedFile::validateWithDelegate(std::weak_ptr<HVXCachedFileDelegate> delegate,
                                         std::optional<Foundation::URL> url)
{
    invalidate();
    clear();
    m_delegate = std::move(delegate);
    m_sourceURL = url;
    m_httpDestinationURL = std::move(url);
    validate();
}

void HVXCachedFile::cancel()
{
    if (m_connection)
        m_connection->cancel();
    finishDownload();
}

void HVXCachedFile::invalidate()
{
    cancel();
    if (fileExists())
        Foundation::FileManager::defaultManager().removeItemAtPath(filePath());
}

void HVXCachedFile::clear()
{
    cancel();
    m_sourceURL.reset();
    m_filePath.reset();
    m_httpDestinationURL.reset();
    m_httpHeaders.reset();
}

Foundation::DateFormatter& HVXCachedFile::formatterForHTTPDate()
{
    static Foundation::NoDestructor<Foundation::DateFormatter> formatter("EEE, dd MMM yyyy HH:mm:ss");
    static bool configured = [] {
        formatter.get().setLocale("en_US_POSIX");
        formatter.get().setTimeZone(Foundation::TimeZone::forSecondsFromGMT(0));
        return true;
    }();
    (void)configured;
    return formatter.get();
}

std::mutex& HVXCachedFile::formatterLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<Foundation::Dictionary>
HVXCachedFile::headersForResponse(const Foundation::URLResponsePtr& response)
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http)
        return std::nullopt;
    return http->allHeaderFields();
}

std::string HVXCachedFile::description() const
{
    return Foundation::format("<%@: %p> HTTP code: %ld\n\turl: %@\n\tfile: %@", std::string(className()),
                              this, long(m_httpStatusCode),
                              m_sourceURL ? m_sourceURL->absoluteString() : std::string(),
                              m_filePath.value_or(""));
}

void HVXCachedFile::start(bool cacheBuster)
{
    if (m_connection || !m_sourceURL)
        return;
    std::optional<Foundation::URL> url = m_sourceURL;
    auto policy = Foundation::URLRequestCachePolicy::UseProtocolCachePolicy;
    if (cacheBuster) {
        url = HVXNetworkUtilities::appendQueryKey(
            "unique", Foundation::format("%.0f", Foundation::Date::now().timeIntervalSinceReferenceDate()),
            url);
        policy = Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    }
    auto request = Foundation::MutableURLRequest::create(url, policy);
    request->setBodyLimit(BodyLimit);
    request->setTotalTimeLimit(TotalTimeLimit);
    request->setHTTPShouldHandleCookies(true);
    std::string userAgent = HVXNetworkUtilities::userAgentString().value_or("");
    if (!userAgent.empty())
        request->setValue(userAgent, "User-Agent");
    if (fileExists())
        request->setValue(fileModificationDate(), "If-Modified-Since");

    auto download = std::make_shared<Download>(weakSelf<HVXCachedFile>());
    Foundation::URLConnectionPtr connection =
        HVXMNSURLConnectionFactory::sharedFactory()->newConnectionWithRequest(request, download, false);
    if (!connection) {
        if (auto delegate = m_delegate.lock())
            delegate->cachedFileDownloadDidFail(*this, nullptr);
        return;
    }
    m_download = std::move(download);
    m_connection = connection;
    m_receivedData = Foundation::Data();
    connection->scheduleInRunLoop(Foundation::RunLoop::current(), Foundation::DefaultRunLoopMode);
    connection->start();
}

void HVXCachedFile::finishDownload()
{
    m_connection.reset();
    m_download.reset();
    m_receivedData = Foundation::Data();
    m_receivedModificationDate.reset();
}

Foundation::URLRequestPtr HVXCachedFile::willSendRequest(const Foundation::URLRequestPtr& request,
                                                         const Foundation::URLResponsePtr& redirectResponse)
{
    m_httpDestinationURL = request->url();
    if (!redirectResponse)
        return request;
    m_httpHeaders = headersForResponse(redirectResponse);
    auto keep = self<HVXCachedFile>();
    Foundation::ErrorPtr refusal;
    if (auto delegate = m_delegate.lock(); delegate && m_httpDestinationURL)
        refusal = delegate->cachedFileShouldRedirectToURL(*this, *m_httpDestinationURL);
    if (!refusal)
        return request;
    cancel();
    if (auto delegate = m_delegate.lock())
        delegate->cachedFileDownloadDidFail(*this, refusal);
    return nullptr;
}

void HVXCachedFile::didReceiveResponse(const Foundation::URLResponsePtr& response)
{
    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!http)
        return;
    auto keep = self<HVXCachedFile>();
    m_httpStatusCode = http->statusCode();
    m_httpHeaders = http->allHeaderFields();
    if (m_httpStatusCode == 304) {
        cancel();
        if (auto delegate = m_delegate.lock())
            delegate->cachedFileDownloadDidEnd(*this);
        return;
    }
    if (m_httpStatusCode != 200) {
        cancel();
        if (auto delegate = m_delegate.lock())
            delegate->cachedFileDownloadDidFail(*this, nullptr);
        return;
    }
    m_receivedModificationDate.reset();
    if (std::optional<std::string> modified = http->valueForHTTPHeaderField("Last-Modified")) {
        size_t zone = modified->find("GMT");
        m_receivedModificationDate = modified->substr(0, zone);
    }
    m_receivedData = Foundation::Data();
}

void HVXCachedFile::didReceiveData(const Foundation::Data& data)
{
    m_receivedData.append(data);
}

void HVXCachedFile::didFinishLoading()
{
    auto keep = self<HVXCachedFile>();
    Foundation::Data body = std::move(m_receivedData);
    std::optional<std::string> modified = m_receivedModificationDate;
    finishDownload();
    const std::string& path = filePath();
    Foundation::ErrorPtr error;
    Foundation::FileManager::defaultManager().createDirectoryAtPath(
        Foundation::deletingLastPathComponent(path), true, &error);
    if (!body.writeToFile(path, true)) {
        if (!error)
            error = Foundation::Error::create(Foundation::CocoaErrorDomain, 512, {});
        if (auto delegate = m_delegate.lock())
            delegate->cachedFileDownloadDidFail(*this, error);
        return;
    }
    // The file takes the server's date, so the next revalidation sends that date back. The text
    // was kept up to "GMT", so it ends in a space the formatter does not take.
    if (modified) {
        std::optional<Foundation::Date> date;
        {
            std::lock_guard lock(formatterLock());
            date = formatterForHTTPDate().dateFromString(Foundation::trim(*modified));
        }
        if (date) {
            // A date after now would be sent back for ever, so no newer script could ever be
            // newer than it: the file is dated no later than now.
            time_t seconds = time_t(std::min(date->timeIntervalSince1970(), Foundation::Clock::now()));
            struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
            ::utimes(path.c_str(), times);
        }
    }
    if (auto delegate = m_delegate.lock())
        delegate->cachedFileDownloadDidEnd(*this);
}

void HVXCachedFile::didFail(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXCachedFile>();
    finishDownload();
    if (auto delegate = m_delegate.lock())
        delegate->cachedFileDownloadDidFail(*this, error);
}
