#include "sdk/tamblet/TambletInstallRegister.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "sdk/tamblet/TambletDeviceInfo.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletLog.h"

std::shared_ptr<TambletInstallRegister>
TambletInstallRegister::registerWithURL(std::optional<std::string> url)
{
    auto result = std::make_shared<TambletInstallRegister>();
    result->m_urlString = std::move(url);
    return result;
}

void TambletInstallRegister::registerInstall()
{
    if (!m_urlString || m_urlString->empty() || registered())
        return;
    // The callbacks own the register until one of them has run.
    auto self = this->self<TambletInstallRegister>();
    TambletHttpClient::post(
        TambletDeviceInfo().toTambletJsonEntity(), *m_urlString,
        [self](const Foundation::HTTPURLResponsePtr& response, const Foundation::Data&) {
            int status = response ? response->statusCode() : 0;
            if (status == 200 || status == 202 || status == 204)
                self->installReceivedWithMessage("App successfully registered in Tamblet servers");
            else
                self->installFailedWithNessage("App can't be registered in Tamblet servers");
        },
        [self](const Foundation::ErrorPtr& error) {
            self->installFailedWithNessage(Foundation::format(
                "Fail with error: %@", error ? error->localizedDescription() : std::string()));
        });
}

bool TambletInstallRegister::registered() const
{
    return Foundation::UserDefaults::standardUserDefaults()->boolForKey(DidInstallKey);
}

void TambletInstallRegister::installReceivedWithMessage(const std::string& message)
{
    Foundation::UserDefaults::standardUserDefaults()->setBool(true, DidInstallKey);
    if (!message.empty())
        TambletLog(message);
}

void TambletInstallRegister::installFailedWithNessage(const std::string& message)
{
    if (!message.empty())
        TambletLog(message);
}
