#include "sdk/tamblet/TambletAnalyticsCommunicator.h"

#include "sdk/tamblet/TambletHttpClient.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Thread.h"
#include "sdk/tamblet/TambletJSONSerialization.h"

#include <utility>
#include <vector>

void TambletAnalyticsCommunicator::sendDictionary(const std::optional<Foundation::Dictionary>& dictionary,
                                                  SuccessBlock onSuccess, FailureBlock onFailure)
{
    auto fail = [&](const std::string& text) {
        if (onFailure)
            onFailure(createError(text));
    };
    if (!m_url)
        return fail("No url define");
    if (!dictionary)
        return fail("Empty dict");
    std::optional<std::string> body = dataWithJSONObject(Foundation::Value(*dictionary));
    if (!body)
        return fail("Invalid data.");
    TambletHttpClient::post(
        body, *m_url, Timeout,
        [onSuccess, onFailure](const Foundation::HTTPURLResponsePtr& response, const Foundation::Data&) {
            int64_t status = response ? response->statusCode() : 0;
            if (status == 200) {
                if (onSuccess)
                    onSuccess();
            } else if (onFailure) {
                onFailure(createError(Foundation::format("Wrong server response (%zd)", status)));
            }
        },
        [onFailure](const Foundation::ErrorPtr& error) {
            if (onFailure)
                onFailure(error);
        });
}

std::optional<std::string> TambletAnalyticsCommunicator::dataWithJSONObject(const Foundation::Value& object)
{
    if (!TambletJSONSerialization::isValidJSONObject(object))
        return std::nullopt;
    std::optional<Foundation::Data> data = TambletJSONSerialization::dataWithJSONObject(object, nullptr);
    if (!data)
        return std::nullopt;
    return data->toString();
}

Foundation::ErrorPtr TambletAnalyticsCommunicator::createError(const std::string& text)
{
    return Foundation::Error::create(text, -1);
}

void TambletAnalyticsCommunicator::sendAnalytics()
{
    if (!m_storage)
        return;
    // The files are read on the queue; the posts start on the main thread, whose run loop
    // carries their answers (the queue's thread runs none, so no answer would come there).
    std::vector<std::pair<std::string, Foundation::Dictionary>> stored;
    queue().sync([&] {
        for (const std::string& identifier : m_storage->storedDictionariesIds()) {
            if (auto document = m_storage->dictionary(identifier))
                stored.emplace_back(identifier, std::move(*document));
        }
    });
    auto post = [self = self<TambletAnalyticsCommunicator>(), stored = std::move(stored)] {
        for (const auto& entry : stored) {
            std::shared_ptr<TambletAnalyticsStorage> storage = self->m_storage;
            std::string identifier = entry.first;
            self->sendDictionary(
                entry.second, [storage, identifier] { storage->deleteDictionary(identifier); }, nullptr);
        }
    };
    if (Foundation::Thread::isMainThread())
        post();
    else
        Dispatch::Queue::main().async(post);
}

Dispatch::Queue& TambletAnalyticsCommunicator::queue()
{
    static Foundation::NoDestructor<std::shared_ptr<Dispatch::Queue>> s_queue(
        Dispatch::Queue::createSerial("ru.kelmora.tamblet.statistics-sender"));
    return *s_queue.get();
}
