// One row of the phone's news list: the show's poster with a spinner while it loads, the
// show's title, the date and the note, laid out by its row layout ("NewsCell_iPhone", reuse
// identifier "NewsCell"), which connects the outlets. The news section (or the phone's news
// screen) fills the labels and hands it the note and the poster's address.
//
// The note's label keeps its place and takes the note's height: at most 40 points in
// "HelveticaNeue" 11 within 230 points on the phone (at most 90 in 14 within 210 on a
// tablet). The poster comes through the image manager with the row as requester, scaled and
// cropped to 130 x 170 on the phone; a poster that cannot be had shows "PosterNoImg" and stops
// the spinner. Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableViewCell.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <memory>
#include <string>

class NewsCell : public Foundation::Named<NewsCell, "NewsCell", UIKit::TableViewCell>,
                 public WebImageManagerDelegate {
public:
    Foundation::Outlet<UIKit::ImageView> posterImageView{this, "posterImageView"};
    // A spinner of either kind (detail/Spinners.h).
    Foundation::Outlet<UIKit::View> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
    Foundation::Outlet<UIKit::Label> dateLabel{this, "dateLabel"};
    Foundation::Outlet<UIKit::Label> newsLabel{this, "newsLabel"};

    void setNewsText(const std::string& text);
    // Fills the row from one of the news model's rows: its "title", "date", "text" (setNewsText)
    // and "thumb" (setTumbnail).
    void setNews(const Foundation::Value& news);
    // Starts the spinner, clears the poster and asks for the picture at the address.
    void setTumbnail(const std::string& address);

    void webImageManagerDidFinishWithImage(WebImageManager& manager,
                                           const std::shared_ptr<UIKit::Image>& image) override;
    void webImageManagerDidFailWithError(WebImageManager& manager,
                                         const Foundation::ErrorPtr& error) override;

private:
    void showStandIn();
};
