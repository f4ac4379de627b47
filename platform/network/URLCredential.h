// A user name and password offered to a server or proxy that asks for them, with how long
// the system may keep them: not at all, for this run, or permanently. A small value; the
// credential storage files credentials under protection spaces.
#pragma once

#include <optional>
#include <string>

namespace Foundation {

enum class URLCredentialPersistence : int { None = 0, ForSession = 1, Permanent = 2 };

class URLCredential {
public:
    URLCredential(std::string user, std::optional<std::string> password, URLCredentialPersistence persistence)
        : m_user(std::move(user)), m_password(std::move(password)), m_persistence(persistence)
    {
    }

    const std::string& user() const { return m_user; }
    const std::optional<std::string>& password() const { return m_password; }
    bool hasPassword() const { return m_password.has_value(); }
    URLCredentialPersistence persistence() const { return m_persistence; }

    bool operator==(const URLCredential&) const = default;

private:
    std::string m_user;
    std::optional<std::string> m_password;
    URLCredentialPersistence m_persistence;
};

} // namespace Foundation
