#include "screens/iphone/UpdateDBView_iPhone.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"

std::shared_ptr<UpdateDBView_iPhone> UpdateDBView_iPhone::create(const Rect& frame)
{
    auto ribbon = std::make_shared<UpdateDBView_iPhone>(frame);
    auto backdrop = std::make_shared<UIKit::View>(Rect{0, 0, frame.size.width, frame.size.height});
    backdrop->setBackgroundColor(UIKit::Color::colorWithWhite(0, 0.7));
    ribbon->addSubview(backdrop);

    auto progress = std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("TabBarHeaderRibbon_Phone"));
    progress->setContentMode(UIKit::ViewContentMode::Left);
    progress->setClipsToBounds(true);
    progress->setFrame({0, 0, 200, ProgressHeight});
    ribbon->m_progressImageView = progress;
    ribbon->addSubview(progress);

    auto caption = std::make_shared<UIKit::Label>(Rect{287, 1, 100, frame.size.height});
    caption->setBackgroundColor(UIKit::Color::clearColor());
    caption->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 6));
    caption->setTextColor(UIKit::Color::whiteColor());
    caption->setText("UPDATING");
    caption->setShadowOffset({0.5, 0.5});
    caption->setShadowColor(UIKit::Color::colorWithWhite(0, 0.63));
    ribbon->addSubview(caption);
    return ribbon;
}

void UpdateDBView_iPhone::resetProgress()
{
    Foundation::checkMainThread();
    m_progressImageView->setFrame({0, 0, 0, ProgressHeight});
}

void UpdateDBView_iPhone::setProgress(float progress)
{
    Foundation::checkMainThread();
    m_progressImageView->setFrame({0, 0, progress * RibbonWidth, ProgressHeight});
}
