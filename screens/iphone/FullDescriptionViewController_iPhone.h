// The phone's full description of a show, pushed by the show page: the show's title as the
// screen's title and its description in a read-only text view, with a back button.
//
//     auto screen = std::make_shared<FullDescriptionViewController_iPhone>();
//     screen->setArtworkTitle(show->title());
//     screen->setArtworkDescription(show->descr());
//     navigation->pushViewController(screen, true);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

class FullDescriptionViewController_iPhone
    : public Foundation::Named<FullDescriptionViewController_iPhone, "FullDescriptionViewController_iPhone",
                               UIKit::ViewController> {
public:
    // Registers the class and its nib actions with the run time (the module's registerClasses
    // calls it).
    static void registerNibBindings();

    // Room under the text for the tab bar, above it for the first line.
    static constexpr CoreGraphics::EdgeInsets TextInsets{5, 0, 50, 0};

    Foundation::Outlet<UIKit::TextView> textView{this, "textView"};
    const std::string& artworkTitle() const { return m_artworkTitle; }
    void setArtworkTitle(std::string title) { m_artworkTitle = std::move(title); }
    const std::string& artworkDescription() const { return m_artworkDescription; }
    void setArtworkDescription(std::string description) { m_artworkDescription = std::move(description); }

    void viewDidLoad() override;
    // Pops the screen, animated.
    void leftBarButtonClicked();

private:
    std::string m_artworkTitle;
    std::string m_artworkDescription;
};
