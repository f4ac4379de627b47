#include "testing/BasicAuth.h"

#include <openssl/evp.h>

namespace Testing {

BasicAuth::BasicAuth(std::string realm, std::string user, std::string password, bool proxy)
    : m_realm(std::move(realm)), m_user(std::move(user)), m_password(std::move(password)), m_proxy(proxy)
{
}

void BasicAuth::challenge(HttpResponse& response) const
{
    response.status = m_proxy ? 407 : 401;
    response.headers.set(m_proxy ? "Proxy-Authenticate" : "WWW-Authenticate",
                         "Basic realm=\"" + m_realm + "\"");
    response.setBody("Authentication required\n", "text/plain");
}

bool BasicAuth::verify(const HttpRequest& request) const
{
    return request.header(m_proxy ? "Proxy-Authorization" : "Authorization") ==
           credentials(m_user, m_password);
}

HttpServer::Handler BasicAuth::protect(HttpServer::Handler inner) const
{
    return [auth = *this, inner = std::move(inner)](const HttpRequest& request, HttpResponse& response) {
        if (auth.verify(request))
            inner(request, response);
        else
            auth.challenge(response);
    };
}

std::string BasicAuth::credentials(const std::string& user, const std::string& password)
{
    std::string plain = user + ":" + password;
    std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    encoded.resize(static_cast<size_t>(length));
    return "Basic " + encoded;
}

} // namespace Testing
