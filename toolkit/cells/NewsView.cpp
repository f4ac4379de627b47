#include "toolkit/cells/NewsView.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/StringDrawing.h"
#include "toolkit/cells/ArtworkView.h"
#include "toolkit/cells/detail/TilePicture.h"
#include "toolkit/images/ImageResizer.h"

#include <algorithm>

namespace {

std::shared_ptr<UIKit::Label> makeNewsLabel(CoreGraphics::Rect frame, const char* font, float size,
                                            UIKit::Color colour)
{
    auto made = std::make_shared<UIKit::Label>(frame);
    made->setFont(UIKit::Font::fontWithName(font, size));
    made->setTextColor(colour);
    made->setBackgroundColor(UIKit::Color::clearColor());
    return made;
}

} // namespace

void NewsView::awakeFromNib()
{
    View::awakeFromNib();
    const Size size = frame().size;
    m_posterImageView = std::make_shared<UIKit::ImageView>(Rect{0, 0, 110, 160});
    addSubview(m_posterImageView);
    m_indicatorView = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::Gray);
    m_indicatorView->setFrame({45, 70, 20, 20});
    m_indicatorView->setHidesWhenStopped(true);
    addSubview(m_indicatorView);
    m_titleLabel =
        makeNewsLabel({125, 9, 180, 21}, "HelveticaNeue-Bold", 17, UIKit::Color::colorWithBytes(45, 46, 48));
    addSubview(m_titleLabel);
    m_dateLabel = makeNewsLabel({125, 29, 180, 21}, "HelveticaNeue-Bold", 12,
                                UIKit::Color::colorWithBytes(107, 110, 115));
    addSubview(m_dateLabel);
    m_newsLabel = makeNewsLabel({125, 60, 180, 69}, "HelveticaNeue", NoteFontSize,
                                UIKit::Color::colorWithBytes(59, 59, 59));
    m_newsLabel->setNumberOfLines(0);
    m_newsLabel->setLineBreakMode(UIKit::LineBreakMode::WordWrap);
    addSubview(m_newsLabel);
    auto separator = std::make_shared<UIKit::View>(Rect{size.width - 1, 0, 1, size.height});
    separator->setBackgroundColor(UIKit::Color::colorWithBytes(194, 197, 206));
    addSubview(separator);
    auto button = Foundation::Object::create<UIKit::Button>(Rect{0, 0, size.width, size.height});
    button->setBackgroundColor(UIKit::Color::clearColor());
    button->addTarget(weakSelf<NewsView>(),
                      Runtime::actionOf<NewsView>([](NewsView& tile, auto) { tile.selectedNews(); }),
                      UIKit::ControlEventTouchUpInside);
    addSubview(button);
}

void NewsView::setNewsData(const Foundation::Value& news)
{
    Foundation::checkMainThread();
    m_infoForNews = news;
    if (m_titleLabel)
        m_titleLabel->setText(news["title"].stringValue());
    setNewsText(news["text"].stringValue());
    if (m_dateLabel)
        m_dateLabel->setText(news["date"].stringValue());
    setTumbnail(news["thumb"].stringValue());
}

void NewsView::setNewsText(const std::string& text)
{
    Foundation::checkMainThread();
    if (!m_newsLabel)
        return;
    auto orientation = UIKit::Application::sharedApplication()->statusBarOrientation();
    const float width = orientation == 1 || orientation == 2 ? 210 : 180;
    for (const auto& label : {m_titleLabel, m_dateLabel, m_newsLabel}) {
        Rect frame = label->frame();
        label->setFrame({frame.origin.x, frame.origin.y, width, frame.size.height});
    }
    CoreGraphics::Size measured =
        UIKit::sizeWithFont(text, *UIKit::Font::fontWithName("HelveticaNeue", NoteFontSize), {width, 5000},
                            UIKit::LineBreakMode::WordWrap);
    Rect frame = m_newsLabel->frame();
    m_newsLabel->setFrame({frame.origin.x, frame.origin.y, frame.size.width,
                           std::min<CoreGraphics::Float>(measured.height, NoteMaxHeight)});
    m_newsLabel->setText(text);
}

void NewsView::setTumbnail(const std::string& address)
{
    Foundation::checkMainThread();
    if (m_indicatorView)
        m_indicatorView->startAnimating();
    if (m_posterImageView)
        m_posterImageView->setImage(nullptr);
    if (!Toolkit::detail::requestPicture(self<NewsView>(), address))
        showStandIn();
}

void NewsView::selectedNews()
{
    if (auto delegate = this->delegate())
        delegate->newsSelected(m_infoForNews);
}

void NewsView::webImageManagerDidFinishWithImage(WebImageManager&, const std::shared_ptr<UIKit::Image>& image)
{
    if (m_posterImageView) {
        Size size = m_posterImageView->frame().size;
        double scale = UIKit::Screen::mainScreen()->scale();
        m_posterImageView->setImage(
            ImageResizer::imageByScalingAndCroppingForSize({size.width * scale, size.height * scale}, image));
    }
    if (m_indicatorView)
        m_indicatorView->stopAnimating();
}

void NewsView::webImageManagerDidFailWithError(WebImageManager&, const Foundation::ErrorPtr&)
{
    showStandIn();
}

void NewsView::showStandIn()
{
    if (m_posterImageView)
        m_posterImageView->setImage(UIKit::Image::imageNamed(ArtworkView::StandInPoster));
    if (m_indicatorView)
        m_indicatorView->stopAnimating();
}
