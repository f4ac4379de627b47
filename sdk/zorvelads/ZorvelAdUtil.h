// Facts the ad SDK asks about the system it runs on. canDoSKAppStore: the in-app store sheet can
// be shown, which needs the class "SKStoreProductViewController", a system of version 6 or
// later and a root view controller of the ad manager to present it from; every ad request
// reports it to the ad server.
#pragma once

class ZorvelAdUtil {
public:
    ZorvelAdUtil() = delete;
    static bool canDoSKAppStore();
};
