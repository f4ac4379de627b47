// The location framework's pieces an SDK may hand a device location to: a location
// ("CLLocation"), a place mark ("CLPlacemark") and the reverse geocoder ("CLGeocoder"). The
// geocoder has no service behind it here, so it is absent (not registered by name) unless a
// test installs an answerer; the answer (place marks, or an error) is delivered on the main
// queue, as the platform delivers it.
//
//     CoreLocation::Geocoder::install([](const CoreLocation::Location&) {
//         return CoreLocation::Geocoder::Answer{{{.ISOcountryCode = "RU", .administrativeArea = "Moscow"}}};
//     });
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CoreLocation {

class Location : public Foundation::Named<Location, "CLLocation"> {
public:
    Location(double latitude, double longitude) : m_latitude(latitude), m_longitude(longitude) {}
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

private:
    double m_latitude;
    double m_longitude;
};

struct Placemark {
    std::optional<std::string> ISOcountryCode;
    std::optional<std::string> administrativeArea;
};

class Geocoder : public Foundation::Named<Geocoder, "CLGeocoder"> {
public:
    struct Answer {
        std::vector<Placemark> placemarks;
        Foundation::ErrorPtr error;
    };
    using Answerer = std::function<Answer(const Location&)>;
    using CompletionHandler = std::function<void(const std::vector<Placemark>&, const Foundation::ErrorPtr&)>;

    // Registers "CLGeocoder" by name with this answerer; uninstall() makes it absent again.
    static void install(Answerer answerer);
    static void uninstall();
    static bool isPresent();

    // Asks the answerer on the main queue and hands its answer to the handler there.
    void reverseGeocodeLocation(const Location& location, CompletionHandler completionHandler);
};

} // namespace CoreLocation
