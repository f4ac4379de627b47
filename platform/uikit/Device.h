// The device the application runs on, answered from the current device profile: its interface
// idiom (1 tablet, 0 phone), model, name, system name and version, and its physical
// orientation. Turning the device (the touch driver's rotate, a test) rotates the windows whose
// root controllers allow the new orientation, and then posts
// "UIDeviceOrientationDidChangeNotification" with the device as object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/uikit/Orientation.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {

inline constexpr const char* DeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";

enum class UserInterfaceIdiom : int { Phone = 0, Pad = 1 };

// The platform's values: 0 unknown, 1 unplugged, 2 charging, 3 full.
enum class DeviceBatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

class Device : public Foundation::Named<Device, "UIDevice"> {
public:
    static std::shared_ptr<Device> currentDevice();

    UserInterfaceIdiom userInterfaceIdiom() const;
    std::string model() const;
    std::string localizedModel() const;
    std::string name() const;
    std::string systemName() const;
    std::string systemVersion() const;
    // The major number of systemVersion ("6.1" gives 6).
    int systemMajorVersion() const;
    // From the profile: whether background tasks are offered.
    bool isMultitaskingSupported() const;
    // The profile's vendor identifier; nothing when it has none.
    std::optional<std::string> identifierForVendor() const;

    // The profile's launch orientation until the device is turned.
    DeviceOrientation orientation() const;
    // Turns the device (main thread).
    void setOrientation(DeviceOrientation orientation);
    // Counted as on the platform; the orientation notification is posted regardless, since
    // the application's own autorotation keeps the device generating them.
    void beginGeneratingDeviceOrientationNotifications() { ++m_generating; }
    void endGeneratingDeviceOrientationNotifications()
    {
        if (m_generating > 0)
            --m_generating;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return m_generating > 0; }

    // The machine has no battery to watch: the state is unknown until the shell or a test
    // plugs the device in or out.
    DeviceBatteryState batteryState() const { return m_batteryState.load(); }
    void setBatteryState(DeviceBatteryState state) { m_batteryState.store(state); }

private:
    std::atomic<DeviceBatteryState> m_batteryState{DeviceBatteryState::Unknown};
    DeviceOrientation m_orientation = -1; // not turned yet: the profile's
    int m_generating = 0;
};

} // namespace UIKit
