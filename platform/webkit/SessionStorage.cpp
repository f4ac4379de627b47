#include "platform/webkit/SessionStorage.h"

#include "platform/webkit/detail/CrossOrigin.h"

namespace WebKit {

std::shared_ptr<StorageArea> SessionStorage::area(const Foundation::URL& documentURL)
{
    // Pages opened from a file share one origin for their storage.
    std::string origin = documentURL.isFileURL() ? "file://" : CrossOrigin::serialize(documentURL);
    if (origin == "null")
        return nullptr;
    auto& area = m_areas[origin];
    if (!area)
        area = std::make_shared<StorageArea>(m_quotaBytes);
    return area;
}

} // namespace WebKit
