// The catalogue screen at the root of the first tab, as the rest of the interface reaches it
// through the device family (InterfaceFamily): it shows the first unread server alert in its
// banner, and opens a show's page in its tab (a news item's show). Both families' catalogue
// screens adopt it (TVshowsViewController_iPad, TVshowsViewController_iPhone).
//
//     class TVshowsViewController_iPad : public ..., public CatalogueScreen { ... };
//
// Main-thread objects.
#pragma once

#include <memory>

class Artwork;

class CatalogueScreen {
public:
    virtual ~CatalogueScreen() = default;

    // showCurrentServerAlert: the banner follows the alerts model's first unread alert.
    virtual void showCurrentServerAlert() = 0;
    // showArtwork: opens the show's page on the screen's navigation controller.
    virtual void showArtwork(const std::shared_ptr<Artwork>& artwork) = 0;
};
