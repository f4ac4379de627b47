#include "platform/network/TrustSettings.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"

#include <cstdlib>
#include <mutex>

namespace CFNetwork {

namespace {

std::mutex s_mutex;
bool s_loaded = false;
// Never destroyed: requests still running while the process exits read them.
Foundation::NoDestructor<std::vector<std::string>> s_extraFiles;
Foundation::NoDestructor<std::shared_ptr<const std::string>> s_bundleText;
std::vector<std::string>& s_extra = *s_extraFiles;
std::shared_ptr<const std::string>& s_bundle = *s_bundleText;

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
}

std::shared_ptr<const std::string> TrustSettings::caBundle()
{
    std::lock_guard lock(s_mutex);
    loadLocked();
    if (s_extra.empty())
        return nullptr;
    if (!s_bundle) {
        std::string pem;
        for (const char* path : kSystemBundles) {
            if (auto d = Foundation::Data::contentsOfFile(path)) {
                pem = d->toString();
                break;
            }
        }
        for (const auto& path : s_extra) {
            if (auto d = Foundation::Data::contentsOfFile(path)) {
                if (!pem.empty() && pem.back() != '\n')
                    pem += '\n';
                pem += d->toString();
            }
        }
        s_bundle = std::make_shared<const std::string>(std::move(pem));
    }
    return s_bundle;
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
