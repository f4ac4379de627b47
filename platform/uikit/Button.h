// UIButton: a control showing a title, an image and a background image, each chosen by the
// control's state. Contents are set per state (normal, highlighted, disabled, selected and
// their combinations, such as selected | highlighted); a state without its own value shows
// the normal state's, as the platform documents, so a selected button that is touched again
// shows its normal image unless it has one for selected | highlighted. The current values are
// those of the present state.
//
// The title shows in `titleLabel` and the image in `imageView`, built-in parts (buttons are
// made with Object::create, which puts them in the button) that the layout pass places: inside the content
// rectangle (the bounds less the content insets), image then title side by side, aligned by the content
// alignment; each one's own insets shrink the area it is aligned in (a left title inset of 10 moves a centred
// title 5 points right). The background image fills the bounds, nine-sliced when it has caps. While
// highlighted, an image or background without a highlighted value of its own is drawn darker (unless the
// button does not adjust images when highlighted), and a button that shows touches glows at its centre.
//
// Custom buttons draw nothing else; rounded-rect buttons draw a light rounded body (blue
// while highlighted); the info, contact-add and detail-disclosure types draw their round
// glyph at their fixed size.
//
//     auto close = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
//     close->setImage(UIKit::Image::imageNamed("CloseButton"), UIKit::ControlStateNormal);
//     close->addTarget(controller, "closeButtonClicked:", UIKit::ControlEventTouchUpInside);
//
// Buttons are main-thread objects.
#pragma once

#include "platform/uikit/Control.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {

enum class ButtonType : int {
    Custom = 0,
    RoundedRect = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5,
};

class Button : public Foundation::Named<Button, "UIButton", Control> {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    // A custom button.
    Button();
    explicit Button(const Rect& frame);
    explicit Button(ButtonType type);

    ButtonType buttonType() const { return m_type; }

    // Per-state contents; nothing clears the state's own value. A button that follows its
    // title (sizing itself to it) overrides setTitle.
    virtual void setTitle(std::optional<std::string> title, ControlState state);
    void setTitleColor(std::optional<Color> color, ControlState state);
    void setTitleShadowColor(std::optional<Color> color, ControlState state);
    void setImage(std::shared_ptr<Image> image, ControlState state);
    void setBackgroundImage(std::shared_ptr<Image> image, ControlState state);
    // The state's value, else the normal state's (for the title colour, else the type's).
    std::optional<std::string> titleForState(ControlState state) const;
    std::optional<Color> titleColorForState(ControlState state) const;
    std::optional<Color> titleShadowColorForState(ControlState state) const;
    std::shared_ptr<Image> imageForState(ControlState state) const;
    std::shared_ptr<Image> backgroundImageForState(ControlState state) const;

    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
    std::optional<Color> currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    const EdgeInsets& contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool showsTouchWhenHighlighted() const { return m_showsTouchWhenHighlighted; }
    void setShowsTouchWhenHighlighted(bool shows);

    // Where the parts go, for the layout pass and subclasses that move them.
    virtual Rect backgroundRectForBounds(const Rect& bounds) const;
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    // Image and title side by side with the content insets, at least the background image;
    // the glyph types answer their fixed size.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(CoreGraphics::Context& context, const Rect& rect) override;
    // The state, and the current title ("text"), its font and colour, image and background.
    void describe(Foundation::Dictionary& facts) const override;

protected:
    // Puts the image and, above it, the title in the button.
    void didCreate() override;

private:
    struct Contents {
        std::optional<std::string> title;
        std::optional<Color> titleColor;
        std::optional<Color> titleShadowColor;
        std::shared_ptr<Image> image;
        std::shared_ptr<Image> backgroundImage;
    };
    // The value of `field` for the state, else for the normal state.
    template <class T> T lookUp(T Contents::*field, ControlState state) const;
    // Whether the present state has its own value of `field` (then it is never darkened).
    template <class T> bool hasOwnValue(T Contents::*field) const;
    // Hands the present state's contents to the subviews and asks for layout and display.
    void contentsChanged();
    // Sizes of the title and the image as laid out in `contentRect`.
    Size titleSizeWithin(const Rect& contentRect) const;
    Size imageSizeWithin(const Rect& contentRect) const;
    // The left edge of the image-and-title pair within `area`.
    Float pairOrigin(const Rect& area, Float pairWidth) const;
    Rect alignedVertically(const Rect& area, Float x, Size size) const;
    void drawChrome(CoreGraphics::Context& context);

    ButtonType m_type = ButtonType::Custom;
    std::map<ControlState, Contents> m_contents;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<View> m_touchGlow;
    // The last image darkened and its darker copy, for the image and the background.
    std::pair<std::shared_ptr<Image>, std::shared_ptr<Image>> m_darkenedImage;
    std::pair<std::shared_ptr<Image>, std::shared_ptr<Image>> m_darkenedBackground;
    EdgeInsets m_contentEdgeInsets;
    EdgeInsets m_titleEdgeInsets;
    EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted = true;
    bool m_showsTouchWhenHighlighted = false;
};

} // namespace UIKit
