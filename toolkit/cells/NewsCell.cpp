#include "toolkit/cells/NewsCell.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"
#include "toolkit/activity/detail/Spinners.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/detail/TilePicture.h"
#include "toolkit/images/ImageResizer.h"

#include <algorithm>

void NewsCell::setNews(const Foundation::Value& news)
{
    if (auto title = titleLabel())
        title->setText(news["title"].stringValue());
    setNewsText(news["text"].stringValue());
    if (auto date = dateLabel())
        date->setText(news["date"].stringValue());
    setTumbnail(news["thumb"].stringValue());
}

void NewsCell::setNewsText(const std::string& text)
{
    Foundation::checkMainThread();
    auto label = newsLabel();
    if (!label)
        return;
    const bool tablet = Toolkit::detail::isTablet();
    const float fontSize = tablet ? 14 : 11;
    const float width = tablet ? 210 : 230;
    const float maxHeight = tablet ? 90 : 40;
    CoreGraphics::Size measured =
        UIKit::sizeWithFont(text, *UIKit::Font::fontWithName("HelveticaNeue", fontSize), {width, 5000},
                            UIKit::LineBreakMode::WordWrap);
    Rect frame = label->frame();
    label->setFrame(
        {frame.origin.x, frame.origin.y, width, std::min<CoreGraphics::Float>(measured.height, maxHeight)});
    label->setText(text);
}

void NewsCell::setTumbnail(const std::string& address)
{
    Foundation::checkMainThread();
    Toolkit::detail::startSpinner(indicatorView());
    if (auto poster = posterImageView())
        poster->setImage(nullptr);
    if (!Toolkit::detail::requestPicture(self<NewsCell>(), address))
        showStandIn();
}

void NewsCell::webImageManagerDidFinishWithImage(WebImageManager&, const std::shared_ptr<UIKit::Image>& image)
{
    if (auto poster = posterImageView())
        poster->setImage(Toolkit::detail::isTablet()
                             ? image
                             : ImageResizer::imageByScalingAndCroppingForSize({130, 170}, image));
    Toolkit::detail::stopSpinner(indicatorView());
}

void NewsCell::webImageManagerDidFailWithError(WebImageManager&, const Foundation::ErrorPtr&)
{
    showStandIn();
}

void NewsCell::showStandIn()
{
    if (auto poster = posterImageView())
        poster->setImage(UIKit::Image::imageNamed(ArtworkView::StandInPoster));
    Toolkit::detail::stopSpinner(indicatorView());
}
