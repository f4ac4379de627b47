#include "platform/network/CachedURLResponse.h"

namespace Foundation {

CachedURLResponse::CachedURLResponse(URLResponsePtr response, Data data, Value userInfo,
                                     URLCacheStoragePolicy storagePolicy)
    : m_response(std::move(response)), m_data(std::move(data)), m_userInfo(std::move(userInfo)),
      m_storagePolicy(storagePolicy)
{
}

} // namespace Foundation
