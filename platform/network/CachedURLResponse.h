// A response kept by the URL cache: the response, its body, optional user information, and
// where it may be kept (anywhere, in memory only, or not at all). A URL connection offers
// one to its delegate (willCacheResponse) before the cache stores it; the application may
// make its own (a subclass that carries more) to keep answers elsewhere.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/network/URLResponse.h"

#include <memory>
#include <optional>

namespace Foundation {

enum class URLCacheStoragePolicy : int { Allowed = 0, AllowedInMemoryOnly = 1, NotAllowed = 2 };

class CachedURLResponse : public Named<CachedURLResponse, "NSCachedURLResponse"> {
public:
    CachedURLResponse(URLResponsePtr response, Data data, Value userInfo = {},
                      URLCacheStoragePolicy storagePolicy = URLCacheStoragePolicy::Allowed);

    const URLResponsePtr& response() const { return m_response; }
    const Data& data() const { return m_data; }
    const Value& userInfo() const { return m_userInfo; }
    URLCacheStoragePolicy storagePolicy() const { return m_storagePolicy; }

    // When a URL cache stored the response (nothing for one that no cache has kept): the
    // HTTP loader measures a stored answer's age from it.
    std::optional<Date> storageDate() const { return m_storageDate; }
    void setStorageDate(std::optional<Date> date) { m_storageDate = date; }

private:
    URLResponsePtr m_response;
    Data m_data;
    Value m_userInfo;
    URLCacheStoragePolicy m_storagePolicy;
    std::optional<Date> m_storageDate;
};

using CachedURLResponsePtr = std::shared_ptr<CachedURLResponse>;

} // namespace Foundation
