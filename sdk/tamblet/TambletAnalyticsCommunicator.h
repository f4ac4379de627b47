// Posts analytics documents to the analytics URL the session reply named, as compact JSON with
// a 2-second time-out; only a 200 answer is a success. It also resends what the store kept:
// the stored files are read on the class's one serial queue and posted from the main thread,
// whose run loop carries the answers.
#pragma once

#include "sdk/tamblet/TambletAnalyticsStorage.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TambletAnalyticsCommunicator
    : public Foundation::Named<TambletAnalyticsCommunicator, "TambletAnalyticsCommunicator"> {
public:
    using SuccessBlock = std::function<void()>;
    using FailureBlock = std::function<void(const Foundation::ErrorPtr& error)>;

    static constexpr double Timeout = 2.0;

    // Failures without a URL ("No url define"), without a document ("Empty dict") or with one
    // that is no JSON ("Invalid data.") are reported before it returns; the answer comes on the
    // calling thread's run loop.
    void sendDictionary(const std::optional<Foundation::Dictionary>& dictionary, SuccessBlock onSuccess,
                        FailureBlock onFailure);
    static std::optional<std::string> dataWithJSONObject(const Foundation::Value& object);
    // The text as the domain, code -1.
    static Foundation::ErrorPtr createError(const std::string& text);
    // Posts every stored document and deletes those that were answered 200.
    void sendAnalytics();
    static Dispatch::Queue& queue();

    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url) { m_url = std::move(url); }
    const std::shared_ptr<TambletAnalyticsStorage>& storage() const { return m_storage; }
    void setStorage(std::shared_ptr<TambletAnalyticsStorage> storage) { m_storage = std::move(storage); }

private:
    std::optional<std::string> m_url;
    std::shared_ptr<TambletAnalyticsStorage> m_storage;
};
