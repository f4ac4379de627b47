#include "sdk/hvx/bridge/HVXAdURLStash.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include <map>
#include <string>

namespace {

struct Stash {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<HVXWebView>> views; // canonical text -> view
};

Stash& stash()
{
    static Foundation::NoDestructor<Stash> instance;
    return instance.get();
}

} // namespace

std::optional<Foundation::URL> HVXAdURLStash::canonicalURLForURL(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return std::nullopt;
    std::optional<std::string> host = url->host();
    if (!host || host->empty())
        return url;
    std::string text = url->absoluteString();
    if (!url->port())
        text = Foundation::replaceOccurrences(text, *host, *host + ":80");
    size_t hash = text.rfind('#');
    if (hash != std::string::npos)
        text.erase(hash);
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    return Foundation::URL::fromString(text);
}

void HVXAdURLStash::add(const std::optional<Foundation::URL>& url, const std::shared_ptr<HVXWebView>& view)
{
    std::optional<Foundation::URL> key = canonicalURLForURL(url);
    if (!key)
        return;
    Stash& s = stash();
    std::lock_guard lock(s.mutex);
    s.views[key->absoluteString()] = view;
}

void HVXAdURLStash::remove(const std::optional<Foundation::URL>& url)
{
    std::optional<Foundation::URL> key = canonicalURLForURL(url);
    if (!key)
        return;
    Stash& s = stash();
    std::lock_guard lock(s.mutex);
    s.views.erase(key->absoluteString());
}

std::shared_ptr<HVXWebView> HVXAdURLStash::viewForURL(const std::optional<Foundation::URL>& url)
{
    std::optional<Foundation::URL> key = canonicalURLForURL(url);
    if (!key)
        return nullptr;
    Stash& s = stash();
    std::lock_guard lock(s.mutex);
    auto found = s.views.find(key->absoluteString());
    return found == s.views.end() ? nullptr : found->second.lock();
}

bool HVXAdURLStash::hasViewForURL(const std::optional<Foundation::URL>& url)
{
    std::optional<Foundation::URL> key = canonicalURLForURL(url);
    if (!key)
        return false;
    Stash& s = stash();
    std::lock_guard lock(s.mutex);
    auto found = s.views.find(key->absoluteString());
    return found != s.views.end() && !found->second.expired();
}

bool HVXAdURLStash::hasStashedURLs()
{
    Stash& s = stash();
    std::lock_guard lock(s.mutex);
    return !s.views.empty();
}
