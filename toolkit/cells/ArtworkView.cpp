#include "toolkit/cells/ArtworkView.h"

#include "app/Artwork.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"
#include "toolkit/activity/detail/Spinners.h"
#include "toolkit/cells/detail/TilePicture.h"
#include "toolkit/images/WebImageManager.h"

#include <algorithm>

void ArtworkView::initWithCoder()
{
    View::initWithCoder();
    auto button =
        Foundation::Object::create<UIKit::Button>(Rect{0, 0, frame().size.width, frame().size.height});
    button->setBackgroundColor(UIKit::Color::clearColor());
    button->addTarget(weakSelf<ArtworkView>(), Runtime::actionOf<ArtworkView>([](ArtworkView& tile, auto) {
                          tile.selectButtonClicked();
                      }),
                      UIKit::ControlEventTouchUpInside);
    addSubview(button);
}

void ArtworkView::setData(const std::shared_ptr<Artwork>& artwork, int32_t type)
{
    Foundation::checkMainThread();
    m_artwork = artwork;
    m_currentType = type;
    if (auto star = starImageView())
        star->setImage(artwork && artwork->inFavorite() ? UIKit::Image::imageNamed(FavouriteStar) : nullptr);
    Toolkit::detail::startSpinner(indicatorView());
    Toolkit::detail::loadTilePicture(posterImageView(), indicatorView(), artwork ? artwork->poster() : "",
                                     StandInPoster);
    if (auto title = titleLabel())
        title->setText(artwork ? artwork->title() : "");
    if (!Toolkit::detail::isTablet())
        fitTitle(10, 95, 30, 127);
    if (auto year = yearLabel())
        year->setText(artwork ? artwork->year() : "");
}

void ArtworkView::fitTitle(float fontSize, float width, float maxHeight, float y)
{
    auto title = titleLabel();
    if (!title)
        return;
    auto font = UIKit::Font::fontWithName("HelveticaNeue-Bold", fontSize);
    CoreGraphics::Size measured =
        UIKit::sizeWithFont(title->text(), *font, {width, maxHeight}, UIKit::LineBreakMode::WordWrap);
    Rect frame = title->frame();
    title->setFrame({frame.origin.x, y, width, std::min<CoreGraphics::Float>(measured.height, maxHeight)});
}

void ArtworkView::updateTitleForBigIPhoneItems()
{
    Foundation::checkMainThread();
    fitTitle(15, 148, 45, 192);
}

void ArtworkView::selectButtonClicked()
{
    if (auto delegate = this->delegate())
        delegate->artworkSelected(m_artwork, m_currentType);
}

void ArtworkView::setTumbnail(const std::string& address)
{
    Foundation::checkMainThread();
    auto manager = WebImageManager::sharedManager();
    auto requester = std::dynamic_pointer_cast<WebImageManagerDelegate>(self<ArtworkView>());
    manager->cancelForDelegate(requester);
    Toolkit::detail::startSpinner(indicatorView());
    if (!address.empty())
        manager->downloadWithURL(address, requester);
}
