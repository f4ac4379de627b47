// Where the user is, for targeting: a precise coordinate (|lat| <= 90, |long| <= 180, neither
// within 2^-23 of 0) with its accuracy, or a free text. Made with the time of day; a coordinate
// location gives the request's "uule" dictionary.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class HVXLocation : public Foundation::Named<HVXLocation, "HVXLocation"> {
public:
    // Nothing when the coordinate is not precise.
    static std::shared_ptr<HVXLocation> withLatitude(float latitude, float longitude, float accuracy);
    // Nothing for an empty text.
    static std::shared_ptr<HVXLocation> withDescription(const std::string& text);

    float latitude() const { return m_latitude; }
    float longitude() const { return m_longitude; }
    float accuracy() const { return m_accuracy; }
    double timestamp() const { return m_timestamp; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }

    bool isPreciseLocation() const;
    std::string description() const override;
    // {"time" microseconds, "lat"/"long" degrees x 10^7, "radius" millimetres}; precise only.
    std::optional<Foundation::Dictionary> dictionaryRepresentation() const;
    bool isEqual(const Foundation::Object& other) const override;
    std::shared_ptr<HVXLocation> copy() const;

    HVXLocation() = default;

private:
    float m_latitude = 0;
    float m_longitude = 0;
    float m_accuracy = 0;
    std::optional<std::string> m_description;
    double m_timestamp = 0;
    mutable std::optional<Foundation::Dictionary> m_dictionaryRepresentation;
};
