// The one core-script runner of the process. The ad server does not hand out ad URLs itself: it
// publishes a core script, which the SDK keeps in a cached file, runs in a hidden web view and
// asks, for every request, to turn the request's parameters into the ad URL
// (DUDO_buildAdURL(<parameters as JSON>)). The script answers through gmsg messages of its page:
// "loadAdURL" or "invalidRequest" (echoing "request_id"), and "loadSdkConstants" after
// DUDO_getSdkConstants().
//
// A slot asks with executeJavaScriptFileFromURL: it waits in the pending list until the script
// is there (a slot is in that list once, however often it asks), then gets the next request
// identifier ("1", "2", ...) and waits in the table of issued builds until its answer. Within an
// hour of the last check ("expireDate", shared by every script URL) the cached script is used
// without network; after that the next request revalidates it with a conditional GET, and a
// failed download with an older copy serves the slots from that copy.
//
// What is guarded here:
//   - the script comes only over https (TLS verified by the platform); any other URL fails the
//     slot at once (it reports request-error code 2) with a publisher-log line;
//   - answers are taken only from the controller's own hidden pages: the page's delegate has
//     no handlers and re-posts only what the page's own main document sent, and the controller
//     reads only notifications whose object is one of its pages, so an ad page posting
//     "loadAdURL" or "loadSdkConstants" changes nothing;
//   - there is one hidden page per script URL; a page whose load fails is dropped (its waiting
//     slots are told), and the next build makes a new one;
//   - a script whose page loads but that does not evaluate to its entry point (DUDO_buildAdURL:
//     text that is no script, a syntax error) counts as a page that failed to load, and its
//     cached copy is deleted, so that the next request downloads the script again instead of
//     keeping what can never answer.
//
// Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "sdk/hvx/requests/HVXCachedFile.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HVXWebView;
class HVXWebViewDelegate;

class HVXJavaScriptControllerDelegate {
public:
    virtual ~HVXJavaScriptControllerDelegate() = default;
    // The URL of the core script this slot wants.
    virtual std::string jsBuildAdURL() = 0;
    // The current request's parameters (a dictionary, with "request_id"), or null.
    virtual Foundation::Value requestParameters() = 0;
    // The script's answer; the user info holds its parameters.
    virtual void loadAdURL(const Foundation::Notification& notification) = 0;
    virtual void invalidJavaScriptRequest() = 0;
    // The script could not be had, or its page did not load.
    virtual void failedJavaScriptFile() = 0;
    virtual void setRequestId(const std::string& requestId) = 0;
};

class HVXJavaScriptController : public Foundation::Named<HVXJavaScriptController, "HVXJavaScriptController">,
                                public HVXCachedFileDelegate {
public:
    static constexpr const char* ScriptPath = "/mads/static/sdk/native/sdk-core-v40.js";
    static constexpr const char* SearchScriptPath = "/safa/sdk-core-v40.js";
    static constexpr double ScriptCheckInterval = 3600;

    // Made on first use; made again after clear().
    static std::shared_ptr<HVXJavaScriptController> sharedInstance();
    static void clear();

    HVXJavaScriptController();
    ~HVXJavaScriptController() override;

    void executeJavaScriptFileFromURL(const std::string& url,
                                      const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate);
    std::string cachedJavaScriptFileURL() const;
    void clearCachedFile();
    // At the front of the pending list, unless it waits there already.
    void addPendingDelegate(const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate);
    // Gives the delegate the next request identifier and files it under it.
    void addDelegate(const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate);
    void removeDelegateWithRequestId(const std::string& requestId);
    // Takes the delegate out of the pending list (a cancelled slot waits no longer).
    void removePendingDelegate(const std::shared_ptr<HVXJavaScriptControllerDelegate>& delegate);
    void removeAllDelegates();
    // Evaluates the script in the current script's page once it has loaded; queued until then.
    void runCommandOnWebView(const std::string& script);
    void buildAdURLFromRequestParameters(const Foundation::Value& parameters);
    void buildAdURLForPendingDelegates();
    void loadSdkConstants(const Foundation::Notification& notification);
    void loadAdURL(const Foundation::Notification& notification);
    void invalidRequest(const Foundation::Notification& notification);
    void failedToDownloadJavaScriptWithError(const Foundation::ErrorPtr& error);
    void setupBuildAdWebView();

    // HVXCachedFileDelegate: redirects are followed.
    void cachedFileDownloadDidEnd(HVXCachedFile& file) override;
    void cachedFileDownloadDidFail(HVXCachedFile& file, const Foundation::ErrorPtr& error) override;

    const std::shared_ptr<HVXCachedFile>& buildAdJS() const { return m_buildAdJS; }
    // The hidden page of the current script URL (null before the first build).
    std::shared_ptr<HVXWebView> buildAdWebView() const;
    size_t pendingDelegateCount() const;
    size_t delegateCount() const;

protected:
    void didCreate() override;

private:
    struct Page;

    std::shared_ptr<Page> currentPage() const;
    // Whether the object of a script message is one of this controller's pages.
    bool isOwnPage(const Foundation::Value& object) const;
    void pageDidFinishLoad(const std::shared_ptr<Page>& page);
    void pageDidFailLoad(const std::shared_ptr<Page>& page);

    mutable std::mutex m_lock;
    mutable std::mutex m_pendingLock;
    mutable std::mutex m_delegatesLock;
    std::shared_ptr<HVXCachedFile> m_buildAdJS;
    std::map<std::string, std::shared_ptr<Page>> m_pages; // script URL -> its hidden page
    std::deque<std::shared_ptr<HVXJavaScriptControllerDelegate>> m_pendingDelegates; // oldest last
    std::map<std::string, std::shared_ptr<HVXJavaScriptControllerDelegate>> m_delegates;
    uint32_t m_requestId = 1;
    std::vector<Foundation::NotificationCenter::Observer> m_messageObservers;
};
