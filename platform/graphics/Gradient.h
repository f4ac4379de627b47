// A gradient (CGGradient): colours at locations from 0 to 1, drawn by a context along a line
// or between two circles. Without locations the colours are spread evenly, first at 0 and last
// at 1; locations are taken only when there is one per colour.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <utility>
#include <vector>

namespace CoreGraphics {

// Whether a gradient's end colours go on past its start and its end (CGGradientDrawingOptions).
enum GradientDrawingOptions : unsigned {
    GradientDrawsBeforeStartLocation = 1u << 0,
    GradientDrawsAfterEndLocation = 1u << 1,
};

class Gradient {
public:
    struct Stop {
        Float location = 0;
        Color color;
        friend bool operator==(const Stop&, const Stop&) = default;
    };

    Gradient(const std::vector<Color>& colors, const std::vector<Float>& locations = {})
    {
        for (size_t i = 0; i < colors.size(); ++i) {
            Float location = locations.size() == colors.size() ? locations[i]
                             : colors.size() > 1               ? Float(i) / Float(colors.size() - 1)
                                                               : 0;
            m_stops.push_back({location, colors[i]});
        }
    }

    const std::vector<Stop>& stops() const { return m_stops; }
    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<Stop> m_stops;
};

} // namespace CoreGraphics
