// Reports the application's installation to the install link of the session reply, once per
// device: a 200, 202 or 204 answer sets the user default "ZQBAdsDidInstall", after which no
// session posts it again (and the device document leaves out "install_not_registered"); any
// other answer or a failed request leaves it for the next process start. The register lives
// until its request has been answered.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

class TambletInstallRegister : public Foundation::Named<TambletInstallRegister, "TambletInstallRegister"> {
public:
    static constexpr const char* DidInstallKey = "ZQBAdsDidInstall";

    static std::shared_ptr<TambletInstallRegister> registerWithURL(std::optional<std::string> url);

    // Posts the device document to the link unless there is none or the install was reported.
    void registerInstall();
    bool registered() const;
    void installReceivedWithMessage(const std::string& message);
    void installFailedWithNessage(const std::string& message);

    const std::optional<std::string>& urlString() const { return m_urlString; }

private:
    std::optional<std::string> m_urlString;
};
