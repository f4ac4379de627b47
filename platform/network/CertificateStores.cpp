#include "platform/network/detail/CertificateStores.h"

#include "platform/foundation/NoDestructor.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <map>
#include <mutex>
#include <utility>

namespace CFNetwork::detail {

namespace {

// Keyed by the bundle's address; the entry keeps the bundle alive so the address stays its own.
struct Stores {
    std::mutex mutex;
    std::map<const std::string*, std::pair<std::shared_ptr<const std::string>, X509_STORE*>> byBundle;
};

X509_STORE* certificateStore(const std::shared_ptr<const std::string>& bundle)
{
    static Foundation::NoDestructor<Stores> s_stores;
    std::lock_guard lock(s_stores->mutex);
    auto& stores = s_stores->byBundle;
    auto found = stores.find(bundle.get());
    if (found != stores.end())
        return found->second.second;
    X509_STORE* store = X509_STORE_new();
    BIO* bio = BIO_new_mem_buf(bundle->data(), static_cast<int>(bundle->size()));
    while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    BIO_free(bio);
    stores.emplace(bundle.get(), std::make_pair(bundle, store));
    return store;
}

CURLcode installCertificateStore(CURL*, void* sslContext, void* store)
{
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

} // namespace

void trustOnlyBundle(CURL* easy, const std::shared_ptr<const std::string>& bundle)
{
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &installCertificateStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, certificateStore(bundle));
}

} // namespace CFNetwork::detail
