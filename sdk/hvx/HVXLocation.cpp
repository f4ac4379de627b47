#include "sdk/hvx/HVXLocation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"

#include <cmath>

namespace {

constexpr float Epsilon = 1.1920929e-7f; // 2^-23

} // namespace

std::shared_ptr<HVXLocation> HVXLocation::withLatitude(float latitude, float longitude, float accuracy)
{
    auto location = std::make_shared<HVXLocation>();
    location->m_latitude = latitude;
    location->m_longitude = longitude;
    location->m_accuracy = accuracy;
    location->m_timestamp = Foundation::Clock::now();
    if (!location->isPreciseLocation())
        return nullptr;
    return location;
}

std::shared_ptr<HVXLocation> HVXLocation::withDescription(const std::string& text)
{
    if (text.empty())
        return nullptr;
    auto location = std::make_shared<HVXLocation>();
    location->m_description = text;
    location->m_timestamp = Foundation::Clock::now();
    return location;
}

bool HVXLocation::isPreciseLocation() const
{
    return std::fabs(m_latitude) <= 90 && std::fabs(m_longitude) <= 180 && std::fabs(m_latitude) > Epsilon &&
           std::fabs(m_longitude) > Epsilon;
}

std::string HVXLocation::description() const
{
    if (m_description)
        return *m_description;
    if (isPreciseLocation())
        return Foundation::format("%f,%f", double(m_latitude), double(m_longitude));
    return "";
}

std::optional<Foundation::Dictionary> HVXLocation::dictionaryRepresentation() const
{
    if (m_description || !isPreciseLocation())
        return std::nullopt;
    if (!m_dictionaryRepresentation)
        m_dictionaryRepresentation = Foundation::Dictionary{
            {"time", m_timestamp * 1000000.0},
            {"lat", int32_t(double(m_latitude) * 10000000.0)},
            {"long", int32_t(double(m_longitude) * 10000000.0)},
            {"radius", float(m_accuracy * 1000.0f)},
        };
    return m_dictionaryRepresentation;
}

bool HVXLocation::isEqual(const Foundation::Object& other) const
{
    auto* location = dynamic_cast<const HVXLocation*>(&other);
    if (!location || location->isPreciseLocation() != isPreciseLocation())
        return false;
    if (m_description || location->m_description)
        return m_description == location->m_description;
    return std::fabs(m_latitude - location->m_latitude) < Epsilon &&
           std::fabs(m_longitude - location->m_longitude) < Epsilon &&
           std::fabs(m_accuracy - location->m_accuracy) < Epsilon;
}

std::shared_ptr<HVXLocation> HVXLocation::copy() const
{
    auto location = std::make_shared<HVXLocation>();
    location->m_latitude = m_latitude;
    location->m_longitude = m_longitude;
    location->m_accuracy = m_accuracy;
    location->m_description = m_description;
    location->m_timestamp = m_timestamp;
    return location;
}
