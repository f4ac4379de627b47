#include "platform/network/TrustSettings.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include "platform/foundation/Thread.h"

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace CFNetwork {

namespace {

std::mutex s_mutex;
bool s_loaded = false;
// Never destroyed: requests still running while the process exits read them.
Foundation::NoDestructor<std::vector<std::string>> s_extraFiles;
Foundation::NoDestructor<std::shared_ptr<const std::string>> s_bundleText;
std::vector<std::string>& s_extra = *s_extraFiles;
std::shared_ptr<const std::string>& s_bundle = *s_bundleText;
// By "host:port" (the host in lower case): the certificates a server was trusted with, and the
// bundles made with them.
Foundation::NoDestructor<std::map<std::string, std::string>> s_serverCertificates;
Foundation::NoDestructor<std::map<std::string, std::shared_ptr<const std::string>>> s_serverBundles;
// The addresses whose trust is expected and not yet settled, and where their waiters wait.
Foundation::NoDestructor<std::set<std::string>> s_expected;
Foundation::NoDestructor<std::condition_variable> s_settled;

std::string serverKey(std::string_view host, uint16_t port)
{
    return Foundation::asciiLowercase(host) + ":" + std::to_string(port);
}

void appendPEM(std::string& bundle, const std::string& pem)
{
    if (!bundle.empty() && bundle.back() != '\n')
        bundle += '\n';
    bundle += pem;
}

const char* const kSystemBundles[] = {"/etc/ssl/certs/ca-certificates.crt",
                                      "/etc/pki/tls/certs/ca-bundle.crt"};

void loadLocked()
{
    if (s_loaded)
        return;
    s_loaded = true;
    if (const char* env = std::getenv("KELMORA_EXTRA_CA_FILES"); env && *env)
        for (auto& p : Foundation::componentsSeparatedByString(env, ":"))
            if (!p.empty())
                s_extra.push_back(p);
}

} // namespace

std::vector<std::string> TrustSettings::extraTrustedCAFiles()
{
    std::lock_guard lock(s_mutex);
    loadLocked();
    return s_extra;
}

void TrustSettings::setExtraTrustedCAFiles(std::vector<std::string> paths)
{
    std::lock_guard lock(s_mutex);
    s_loaded = true;
    s_extra = std::move(paths);
    s_bundle.reset();
    s_serverBundles->clear();
}

namespace {

// The system's certificates and those of the extra files; the caller holds s_mutex.
std::string systemAndExtraPEMLocked()
{
    std::string pem;
    for (const char* path : kSystemBundles) {
        if (auto d = Foundation::Data::contentsOfFile(path)) {
            pem = d->toString();
            break;
        }
    }
    for (const auto& path : s_extra)
        if (auto d = Foundation::Data::contentsOfFile(path))
            appendPEM(pem, d->toString());
    return pem;
}

} // namespace

std::shared_ptr<const std::string> TrustSettings::caBundle()
{
    std::lock_guard lock(s_mutex);
    loadLocked();
    if (s_extra.empty())
        return nullptr;
    if (!s_bundle)
        s_bundle = std::make_shared<const std::string>(systemAndExtraPEMLocked());
    return s_bundle;
}

void TrustSettings::trustForServer(const std::string& host, uint16_t port, std::string pem)
{
    std::lock_guard lock(s_mutex);
    std::string key = serverKey(host, port);
    s_serverBundles->erase(key);
    if (pem.empty())
        s_serverCertificates->erase(key);
    else
        (*s_serverCertificates)[key] = std::move(pem);
    if (s_expected->erase(key))
        s_settled->notify_all();
}

void TrustSettings::expectTrustForServer(const std::string& host, uint16_t port)
{
    std::lock_guard lock(s_mutex);
    s_expected->insert(serverKey(host, port));
}

void TrustSettings::awaitTrustForServer(std::string_view host, uint16_t port)
{
    if (Foundation::Thread::isMainThread())
        return;
    std::unique_lock lock(s_mutex);
    std::string key = serverKey(host, port);
    s_settled->wait_for(lock, ExpectedTrustLimit, [&] { return !s_expected->contains(key); });
}

std::shared_ptr<const std::string> TrustSettings::caBundle(std::string_view host, uint16_t port)
{
    {
        std::lock_guard lock(s_mutex);
        std::string key = serverKey(host, port);
        auto certificates = s_serverCertificates->find(key);
        if (certificates != s_serverCertificates->end()) {
            std::shared_ptr<const std::string>& bundle = (*s_serverBundles)[key];
            if (!bundle) {
                loadLocked();
                std::string pem = systemAndExtraPEMLocked();
                appendPEM(pem, certificates->second);
                bundle = std::make_shared<const std::string>(std::move(pem));
            }
            return bundle;
        }
    }
    return caBundle();
}

std::shared_ptr<Certificate> Certificate::fromPEMFile(const std::string& path)
{
    auto d = Foundation::Data::contentsOfFile(path);
    if (!d)
        return nullptr;
    return std::make_shared<Certificate>(d->toString());
}

std::shared_ptr<ClientIdentity> ClientIdentity::fromPEMFiles(const std::string& certificatePath,
                                                             const std::string& keyPath)
{
    auto cert = Foundation::Data::contentsOfFile(certificatePath);
    auto key = Foundation::Data::contentsOfFile(keyPath);
    if (!cert || !key)
        return nullptr;
    return std::make_shared<ClientIdentity>(cert->toString(), key->toString());
}

} // namespace CFNetwork
