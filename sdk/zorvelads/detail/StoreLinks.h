// Which server addresses load as pages (http and https only; anything else fails as an
// unloadable page would) and what leaves the application as a store or application link rather than loading
// as a page: an address on the store's web host (a host ending in it), or one with no "http" in it at all (an
// application's own scheme). The ad view opens such links outside; the click-through browser hands them to
// it.
#pragma once

#include <string>

namespace ZorvelStoreLinks {

bool isAppStoreUrl(const std::string& url);
bool isWebAddress(const std::string& url);

} // namespace ZorvelStoreLinks
