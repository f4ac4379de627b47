// One show in a grid row: the poster with a spinner while it loads, the title, the year and a
// star when the show is among the user's favourites. Row layouts (nibs) place the tile and its
// parts and connect the outlets; the row cell hands it a show with setData and the grid section
// as its delegate. The whole tile is one touch target: a transparent button over everything
// reports the show and its type to the delegate.
//
//     tile->setIndex(2);
//     tile->setData(artwork, artwork->type());
//     tile->setDelegate(section);
//
// A poster that cannot be had (no address, not an address, a failed download) shows the
// stand-in picture "PosterNoImg" and stops the spinner. On the phone the title wraps within
// 95 points (148 in the wide rows, updateTitleForBigIPhoneItems).
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "toolkit/cells/ArtworkViewDelegate.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class Artwork;

class ArtworkView : public Foundation::Named<ArtworkView, "ArtworkView", UIKit::View>,
                    public WebImageManagerDelegate {
public:
    // The picture a tile shows when its poster cannot be had.
    static constexpr const char* StandInPoster = "PosterNoImg";
    static constexpr const char* FavouriteStar = "Non_Downloaded_Icon_iPad.png";

    // Adds the touch button over the tile's subviews.
    void initWithCoder() override;

    int32_t index() const { return m_index; }
    void setIndex(int32_t index) { m_index = index; }
    int32_t currentType() const { return m_currentType; }
    void setCurrentType(int32_t type) { m_currentType = type; }

    Foundation::Outlet<UIKit::ImageView> posterImageView{this, "posterImageView"};
    // A spinner of either kind (detail/Spinners.h).
    Foundation::Outlet<UIKit::View> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<UIKit::Label> yearLabel{this, "yearLabel"};
    // Kept for layouts that place one; the tile never changes it.
    Foundation::Outlet<UIKit::ImageView> typeImageView{this, "typeImageView"};
    // May be absent from a layout: such a tile shows no star.
    Foundation::Outlet<UIKit::ImageView> starImageView{this, "starImageView"};
    std::shared_ptr<ArtworkViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ArtworkViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<Artwork>& artwork() const { return m_artwork; }
    void setArtwork(std::shared_ptr<Artwork> artwork) { m_artwork = std::move(artwork); }

    // setData:forType: the show (kept), the star, the poster, the title and the year.
    void setData(const std::shared_ptr<Artwork>& artwork, int32_t type);
    // Tells the delegate of the show and the type.
    void selectButtonClicked();
    // The phone's wide rows: the title wraps in "HelveticaNeue-Bold" 15 within 148 points and
    // at most 45 high, at y 192.
    void updateTitleForBigIPhoneItems();
    // setTumbnail: cancels the tile's image loads, starts the spinner and, for a non-empty
    // address, asks the image manager for it with the tile as requester, which it ignores.
    void setTumbnail(const std::string& address);

private:
    // The title label wraps within the width and up to the height, at y.
    void fitTitle(float fontSize, float width, float maxHeight, float y);

    int32_t m_index = 0;
    int32_t m_currentType = 0;
    std::weak_ptr<ArtworkViewDelegate> m_delegate;
    std::shared_ptr<Artwork> m_artwork;
};
