// The layer behind every view: it holds the view's geometry (bounds, position at the centre,
// transform about the centre), its opacity and visibility, and the looks the paint pass reads
// (background, corners, border, shadow, rasterisation). The view reads and writes its frame,
// bounds, centre, transform, alpha, hidden and clipping here, so the two never disagree.
//
// Animations are kept under keys and run on the clock: adding one tells its delegate
// animationDidStart on a later turn of the main run loop; after its active duration it stops
// with finished = YES (and leaves the layer unless it was told to stay); removing or
// replacing it stops it with finished = NO. One that repeats for ever stops only when removed.
// Layers are main-thread objects.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace Foundation {
class Timer;
}

namespace QuartzCore {

class Layer : public Foundation::Named<Layer, "CALayer"> {
public:
    using Float = CoreGraphics::Float;

    Layer() = default;
    ~Layer() override;

    // Geometry. The frame is derived from position, bounds size and transform: the bounding
    // box of the transformed bounds around the position.
    CoreGraphics::Rect bounds() const { return m_bounds; }
    void setBounds(const CoreGraphics::Rect& bounds) { m_bounds = bounds.standardized(); }
    CoreGraphics::Point position() const { return m_position; }
    void setPosition(CoreGraphics::Point position) { m_position = position; }
    const CoreGraphics::AffineTransform& affineTransform() const { return m_transform; }
    void setAffineTransform(const CoreGraphics::AffineTransform& transform) { m_transform = transform; }
    CoreGraphics::Rect frame() const;
    // Moves the position to the frame's centre and sizes the bounds so that, transformed,
    // they fill the frame (exactly for quarter turns and scales; a transform that cannot map
    // an upright box onto the frame keeps the bounds size).
    void setFrame(const CoreGraphics::Rect& frame);

    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    // Clear: no background.
    CoreGraphics::Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(CoreGraphics::Color color) { m_backgroundColor = color; }

    Float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(Float radius) { m_cornerRadius = radius; }
    Float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(Float width) { m_borderWidth = width; }
    CoreGraphics::Color borderColor() const { return m_borderColor; }
    void setBorderColor(CoreGraphics::Color color) { m_borderColor = color; }
    CoreGraphics::Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(CoreGraphics::Color color) { m_shadowColor = color; }
    CoreGraphics::Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CoreGraphics::Size offset) { m_shadowOffset = offset; }
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity) { m_shadowOpacity = opacity; }
    Float shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(Float radius) { m_shadowRadius = radius; }
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize) { m_shouldRasterize = rasterize; }
    Float rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(Float scale) { m_rasterizationScale = scale; }

    // Content to draw again: marks only; the paint pass reads and clears them.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const CoreGraphics::Rect& rect);
    bool needsDisplay() const { return !m_dirtyRect.isNull(); }
    // The union of the rectangles marked since the last clear (null when none).
    CoreGraphics::Rect dirtyRect() const { return m_dirtyRect; }
    void clearNeedsDisplay() { m_dirtyRect = CoreGraphics::Rect::null(); }

    // Animations. An empty key adds an animation that no key finds again.
    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    // Keys of the animations on the layer, in the order they were added.
    std::vector<std::string> animationKeys() const;

private:
    struct RunningAnimation {
        std::string key;
        std::shared_ptr<Animation> animation;
        std::shared_ptr<Foundation::Timer> end; // null when it never ends
        uint64_t serial = 0;
        bool ended = false; // ran its length and stays (not removed on completion)
    };

    void animationEnded(uint64_t serial);
    // Takes the animation off the layer (its end timer cancelled) and tells it stopped.
    void stop(RunningAnimation running, bool finished);

    CoreGraphics::Rect m_bounds;
    CoreGraphics::Point m_position;
    CoreGraphics::AffineTransform m_transform;
    float m_opacity = 1;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    CoreGraphics::Color m_backgroundColor;
    Float m_cornerRadius = 0;
    Float m_borderWidth = 0;
    CoreGraphics::Color m_borderColor{0, 0, 0, 1};
    CoreGraphics::Color m_shadowColor{0, 0, 0, 1};
    CoreGraphics::Size m_shadowOffset{0, -3};
    float m_shadowOpacity = 0;
    Float m_shadowRadius = 3;
    bool m_shouldRasterize = false;
    Float m_rasterizationScale = 1;
    CoreGraphics::Rect m_dirtyRect = CoreGraphics::Rect::null();
    std::vector<RunningAnimation> m_animations;
    uint64_t m_nextSerial = 1;
};

} // namespace QuartzCore
