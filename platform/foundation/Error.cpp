#include "platform/foundation/Error.h"

#include "platform/foundation/Format.h"

#include <algorithm>

namespace Foundation {

Error::Error(std::string domain, int64_t code, Dictionary userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

std::shared_ptr<Error> Error::create(std::string domain, int64_t code, Dictionary userInfo)
{
    return std::make_shared<Error>(std::move(domain), code, std::move(userInfo));
}

std::shared_ptr<Error> Error::withDescription(std::string domain, int64_t code, std::string description)
{
    return create(std::move(domain), code,
                  Dictionary{{LocalizedDescriptionKey, Value(std::move(description))}});
}

std::string Error::localizedDescription() const
{
    const Value& d = m_userInfo[LocalizedDescriptionKey];
    if (d.isString())
        return d.string();
    return format("The operation couldn’t be completed. (%@ error %lld.)", m_domain, (long long)m_code);
}

std::string Error::localizedFailureReason() const
{
    return m_userInfo[LocalizedFailureReasonErrorKey].string();
}

std::shared_ptr<Error> Error::underlyingError() const
{
    return m_userInfo[UnderlyingErrorKey].objectAs<Error>();
}

std::string Error::description() const
{
    std::string out =
        format("Error Domain=%@ Code=%lld \"%@\"", m_domain, (long long)m_code, localizedDescription());
    if (!m_userInfo.empty()) {
        out += format(" UserInfo=%p {", static_cast<const void*>(this));
        std::vector<const Dictionary::Entry*> entries;
        for (const auto& e : m_userInfo)
            entries.push_back(&e);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i)
                out += ", ";
            out += entries[i]->first + "=" + entries[i]->second.description();
        }
        out += "}";
    }
    return out;
}

bool Error::isEqual(const Object& other) const
{
    auto* e = dynamic_cast<const Error*>(&other);
    return e && e->m_domain == m_domain && e->m_code == m_code && e->m_userInfo == m_userInfo;
}

} // namespace Foundation
