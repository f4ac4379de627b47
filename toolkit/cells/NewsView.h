// One news item in the tablet's news grid: the show's poster with a spinner while it loads,
// the show's title, the date and the note, and a thin separator at the right edge. The tile
// builds its parts itself when its row layout has loaded it, in its own coordinates:
//   poster 0, 0, 110 x 160; spinner 45, 70 (the platform's grey one, hidden when stopped);
//   title 125, 9, 180 x 21 ("HelveticaNeue-Bold" 17); date 125, 29, 180 x 21 (bold 12);
//   note 125, 60, 180 x 69 ("HelveticaNeue" 14); separator at the right edge, 1 point wide;
//   a transparent button over everything that reports the item to the delegate.
//
//     tile->setNewsData(row);   // {"id", "title", "thumb", "date", "text"}
//     tile->setDelegate(section);
//
// The poster comes through the image manager with the tile as requester, scaled and cropped
// to fill the poster at the screen's scale; a poster that cannot be had shows "PosterNoImg"
// and stops the spinner. Main-thread objects.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"
#include "toolkit/cells/NewsViewDelegate.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <memory>
#include <string>

class NewsView : public Foundation::Named<NewsView, "NewsView", UIKit::View>, public WebImageManagerDelegate {
public:
    static constexpr float NoteFontSize = 14;
    static constexpr float NoteMaxHeight = 90;

    // Builds the parts above.
    void awakeFromNib() override;

    const std::shared_ptr<UIKit::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    const std::shared_ptr<UIKit::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIKit::ImageView>& posterImageView() const { return m_posterImageView; }
    const Foundation::Value& infoForNews() const { return m_infoForNews; }
    const std::shared_ptr<UIKit::Label>& dateLabel() const { return m_dateLabel; }
    std::shared_ptr<NewsViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<NewsViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<UIKit::Label>& newsLabel() const { return m_newsLabel; }

    // setNewsData: keeps the row and shows its title, note, date and poster.
    void setNewsData(const Foundation::Value& news);
    // The labels take the width of the interface's orientation (210 points in portrait, 180
    // otherwise); the note's label grows to the text's height, at most 90.
    void setNewsText(const std::string& text);
    // Starts the spinner, clears the poster and asks for the picture at the address.
    void setTumbnail(const std::string& address);
    // Tells the delegate of the row.
    void selectedNews();

    void webImageManagerDidFinishWithImage(WebImageManager& manager,
                                           const std::shared_ptr<UIKit::Image>& image) override;
    void webImageManagerDidFailWithError(WebImageManager& manager,
                                         const Foundation::ErrorPtr& error) override;

private:
    void showStandIn();

    std::shared_ptr<UIKit::ActivityIndicatorView> m_indicatorView;
    std::shared_ptr<UIKit::Label> m_titleLabel;
    std::shared_ptr<UIKit::ImageView> m_posterImageView;
    Foundation::Value m_infoForNews;
    std::shared_ptr<UIKit::Label> m_dateLabel;
    std::weak_ptr<NewsViewDelegate> m_delegate;
    std::shared_ptr<UIKit::Label> m_newsLabel;
};
