#include "sdk/tamblet/TambletImpressionNotifier.h"

#include "sdk/tamblet/TambletHttpClient.h"

void TambletImpressionNotifier::setUrl(std::optional<std::string> url)
{
    if (url != m_url)
        m_try = 0;
    m_url = std::move(url);
}

void TambletImpressionNotifier::notify()
{
    if (!m_url || m_try > m_retryAttempts)
        return;
    ++m_try;
    auto self = this->self<TambletImpressionNotifier>();
    TambletHttpClient::post(
        m_deviceInfo.toTambletJsonEntity(), *m_url,
        [self](const Foundation::HTTPURLResponsePtr& response, const Foundation::Data&) {
            if (!response || response->statusCode() != 200)
                self->notify();
        },
        [self](const Foundation::ErrorPtr&) { self->notify(); });
}
