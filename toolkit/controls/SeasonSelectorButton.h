// The button that shows the chosen season on the show pages ("Сезон 3"): the tablet header's
// latest-episode buttons and the phone show page's season button. Nibs make it; it styles
// itself for the device family when loaded (the tablet's silver body with a dark title and a
// list mark at its right end, the phone's accent body with a light title) and, each time it is
// titled, resizes itself to the title, growing to the right.
//
//     headerController->latestEpisodeButtonPortrait()->setTitle("Сезон 2", UIKit::ControlStateNormal);
//
// Main-thread objects.
#pragma once

#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"

#include <memory>
#include <optional>
#include <string>

class SeasonSelectorButton
    : public Foundation::Named<SeasonSelectorButton, "SeasonSelectorButton", UIKit::Button> {
public:
    // The tablet's list mark sits this far inside the button's right edge.
    static constexpr float CheckmarkRightInset = 30;

    // Styles the button for the device family (tablet: idiom 1; anything else: the phone).
    void initWithCoder() override;
    // Sets the title, then makes the button as wide as the title's text plus the body's room
    // (82 points on the tablet, 22 on the phone), keeping its origin.
    void setTitle(std::optional<std::string> title, UIKit::ControlState state) override;

    // The tablet's list mark; none on the phone.
    const std::shared_ptr<UIKit::ImageView>& checkmarkImageView() const { return m_checkmarkImageView; }
    void setCheckmarkImageView(std::shared_ptr<UIKit::ImageView> view)
    {
        m_checkmarkImageView = std::move(view);
    }

private:
    std::shared_ptr<UIKit::ImageView> m_checkmarkImageView;
};
