// The agent's view of the network and its server addresses. Once started (by the agent's
// start, on the main thread) it watches the ad server's host and keeps the network status
// (0 not reachable, 2 Wi-Fi, 3 cellular), posting "ZorvelNetworkStatusChangedNotification"
// after each change it sees. It holds the replaceable addresses of the analytics collector
// ("/aas.do"), the ad server ("/v5/getAds.do"), the ad-log server ("/postAdLog.do") and the
// identity service; the ad server's and the ad log's default addresses are https. The hosts
// behind the default addresses are settings: the shell and the
// tests point them at 127.0.0.1, so nothing asks DNS for the vendor's public names.
#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <string>

inline constexpr const char* ZorvelNetworkStatusChangedNotification =
    "ZorvelNetworkStatusChangedNotification";

class ZorvelNetworkUtil {
public:
    ZorvelNetworkUtil() = delete;

    static constexpr const char* DefaultCollectorHost = "data.zorvel.com";
    static constexpr const char* DefaultAdServerHost = "ads.zorvel.com";
    static constexpr const char* DefaultAdLogHost = "adlog.zorvel.com";
    static constexpr const char* DefaultHollinHost = "hollin.zorvel.com";

    // Host settings; the default addresses are made from them when first asked for.
    static std::string collectorHost();
    static void setCollectorHost(std::string host);
    // Also the host watched for reachability.
    static std::string adServerHost();
    static void setAdServerHost(std::string host);
    static std::string adLogHost();
    static void setAdLogHost(std::string host);

    // Starts watching the network, once per process.
    static void initNetworkReachability();
    // The observer of "ZorvelReachabilityChangedNotification".
    static void updateNetworkStatus(const Foundation::Notification& notification);
    // YES until the first status says otherwise.
    static bool isNetworkReachable();
    static int32_t networkStatus();

    static std::string serverURL();
    static void setServerURL(std::string url);
    // The "https://" form of the default analytics address with YES, the "http://" form with NO.
    static void setSecureTransportEnabled(bool enabled);
    static std::string adServerUrl();
    static void setAdServerUrl(std::string url);
    static std::string adLogServerUrl();
    static void setAdLogServerUrl(std::string url);
    static std::string hollinServerUrl();
    static void setHollinServerUrl(std::string url);

    // Maps a raw reachability status (0, 1 Wi-Fi, 2 cellular) to the agent's status.
    static void applyRawStatus(int rawStatus);
};
