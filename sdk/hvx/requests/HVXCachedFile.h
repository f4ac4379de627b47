// One URL's body kept in a file of the caches folder and revalidated with a conditional GET:
// the core script, and whatever else the SDK wants to keep across launches. The file lives at
// Library/Caches/<the URL's host, or "@local">/<MD5 of the URL's absolute text, lower-case hex>.
// validate() starts a download unless one runs: the request carries the SDK's User-Agent and,
// when the file exists, "If-Modified-Since" with the file's date; 304 confirms the file, 200
// replaces it (written atomically) and dates it with the response's "Last-Modified", any other
// status, a transport error or a refused redirect fails. The delegate (not retained) hears the
// outcome on the thread that started the download. A download is bounded (BodyLimit,
// TotalTimeLimit): past either it fails as a transport error would, and the file stays as it was.
//
//     auto file = std::make_shared<HVXCachedFile>(delegate, url);
//     file->validate(); // later: delegate->cachedFileDownloadDidEnd(*file) and file->contentAsString()
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HVXCachedFile;

class HVXCachedFileDelegate {
public:
    virtual ~HVXCachedFileDelegate() = default;
    // Asked on each redirect: null lets it go on, an error stops the download and is passed to
    // cachedFileDownloadDidFail.
    virtual Foundation::ErrorPtr cachedFileShouldRedirectToURL(HVXCachedFile& file,
                                                               const Foundation::URL& url)
    {
        return nullptr;
    }
    // The file holds a valid copy (just saved, or confirmed by 304).
    virtual void cachedFileDownloadDidEnd(HVXCachedFile& file) {}
    // The download failed; no error for an unusable status or when no connection was made.
    virtual void cachedFileDownloadDidFail(HVXCachedFile& file, const Foundation::ErrorPtr& error) {}
};

class HVXCachedFile : public Foundation::Named<HVXCachedFile, "HVXCachedFile"> {
public:
    // What is kept this way: the core script (the demo's is 3 KB; a production one is some
    // hundreds of kilobytes of minified code at most) and the answers of click and mediation
    // pings (a redirect or a tiny pixel). A megabyte leaves room for the script to grow.
    static constexpr uint64_t BodyLimit = 1 << 20;
    // A script or ping that takes longer than this over a working network is not coming; the
    // next request revalidates anyway.
    static constexpr std::chrono::seconds TotalTimeLimit{30};

    // initWithDelegate:URL: starts nothing.
    HVXCachedFile(std::weak_ptr<HVXCachedFileDelegate> delegate, std::optional<Foundation::URL> url);
    ~HVXCachedFile() override;

    std::shared_ptr<HVXCachedFileDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HVXCachedFileDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::optional<Foundation::URL>& sourceURL() const { return m_sourceURL; }
    void setSourceURL(std::optional<Foundation::URL> url) { m_sourceURL = std::move(url); }
    const std::optional<Foundation::URL>& httpDestinationURL() const { return m_httpDestinationURL; }
    int httpStatusCode() const { return m_httpStatusCode; }
    const std::optional<Foundation::Dictionary>& httpHeaders() const { return m_httpHeaders; }
    const Foundation::Dictionary& userInfo() const { return m_userInfo; }
    void setUserInfo(Foundation::Dictionary info) { m_userInfo = std::move(info); }
    bool isDownloading() const { return m_connection != nullptr; }

    // Made once from the source URL; "" without one.
    const std::string& filePath();
    std::optional<Foundation::Data> contentAsData();
    // Nothing when the file is missing or not UTF-8.
    std::optional<std::string> contentAsString();
    bool fileExists();
    // The file's modification time in the HTTP date format without zone
    // ("Thu, 10 Dec 2026 08:00:00"); nothing when the file cannot be examined.
    std::optional<std::string> fileModificationDate();

    void validate();
    // The request carries "unique=<seconds since 2001>" and ignores cached data.
    void validateWithCacheBuster();
    void validateWithDelegate(std::weak_ptr<HVXCachedFileDelegate> delegate,
                              std::optional<Foundation::URL> url);
    // Stops a running download without a word to the delegate.
    void cancel();
    // Stops it and deletes the file.
    void invalidate();
    // Stops it and forgets the URLs, the path and the headers (the file stays).
    void clear();

    // "EEE, dd MMM yyyy HH:mm:ss", en_US_POSIX, GMT. Shared: callers hold formatterLock().
    static Foundation::DateFormatter& formatterForHTTPDate();
    static std::mutex& formatterLock();
    static std::optional<Foundation::Dictionary>
    headersForResponse(const Foundation::URLResponsePtr& response);

    // "<HVXCachedFile: 0x...> HTTP code: 200\n\turl: ...\n\tfile: ..."
    std::string description() const override;

private:
    class Download;
    friend class Download;

    void start(bool cacheBuster);
    void finishDownload();
    // The download's events (from Download, on the thread that started it).
    Foundation::URLRequestPtr willSendRequest(const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse);
    void didReceiveResponse(const Foundation::URLResponsePtr& response);
    void didReceiveData(const Foundation::Data& data);
    void didFinishLoading();
    void didFail(const Foundation::ErrorPtr& error);

    std::weak_ptr<HVXCachedFileDelegate> m_delegate;
    std::optional<Foundation::URL> m_sourceURL;
    std::optional<std::string> m_filePath;
    std::shared_ptr<Download> m_download;
    Foundation::URLConnectionPtr m_connection;
    Foundation::Data m_receivedData;
    std::optional<std::string> m_receivedModificationDate;
    std::optional<Foundation::URL> m_httpDestinationURL;
    int m_httpStatusCode = 0;
    std::optional<Foundation::Dictionary> m_httpHeaders;
    Foundation::Dictionary m_userInfo;
};
