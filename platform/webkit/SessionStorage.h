// A web view's sessionStorage: one StorageArea for each origin, which the pages of that origin in
// any of its frames share for as long as the web view lives (the pages it goes to and back to find
// what they left). Only http and https origins have one, and the pages opened from a file, which
// all share one. Main thread only.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/webkit/StorageArea.h"

#include <map>
#include <memory>
#include <string>

namespace WebKit {

class SessionStorage {
public:
    explicit SessionStorage(size_t quotaBytes = StorageQuotaBytes) : m_quotaBytes(quotaBytes) {}

    // The area of the origin of the page at `documentURL` (one for all file pages); none for another
    // address of no http or https host.
    std::shared_ptr<StorageArea> area(const Foundation::URL& documentURL);

private:
    size_t m_quotaBytes;
    std::map<std::string, std::shared_ptr<StorageArea>> m_areas; // by serialized origin
};

} // namespace WebKit
