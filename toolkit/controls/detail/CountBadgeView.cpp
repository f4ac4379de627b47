#include "toolkit/controls/detail/CountBadgeView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"

std::string_view CountBadgeView::imageNameForCount(int32_t count)
{
    if (count >= 100)
        return "Bage_Icon999";
    if (count >= 10)
        return "Bage_Icon99";
    return "Bage_Icon";
}

void CountBadgeView::initWithCoder()
{
    View::initWithCoder();
    scheduleStoredCountCheck();
}

void CountBadgeView::buildForPhone(bool clearImageBackground)
{
    const Rect frame = this->frame();
    auto image = std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("Bage_Icon.png"));
    image->setTag(imageTag);
    image->setContentMode(UIKit::ViewContentMode::Center);
    image->setFrame({0, 0, frame.size.width, frame.size.height});
    if (clearImageBackground)
        image->setBackgroundColor(UIKit::Color::clearColor());
    addSubview(image);

    m_countLabelIPhone = std::make_shared<UIKit::Label>(Rect{0, 2, 41, 21});
    m_countLabelIPhone->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 16));
    m_countLabelIPhone->setTextAlignment(UIKit::TextAlignment::Center);
    m_countLabelIPhone->setAdjustsFontSizeToFitWidth(true);
    m_countLabelIPhone->setText("0");
    m_countLabelIPhone->setTextColor(UIKit::Color::whiteColor());
    m_countLabelIPhone->setBackgroundColor(UIKit::Color::clearColor());
    addSubview(m_countLabelIPhone);
    scheduleStoredCountCheck();
}

void CountBadgeView::scheduleStoredCountCheck()
{
    std::weak_ptr<CountBadgeView> weak = weakSelf<CountBadgeView>();
    Dispatch::Queue::main().after(0, [weak] {
        if (auto badge = weak.lock())
            badge->checkStoredCount();
    });
}

void CountBadgeView::setBageCount(int32_t count)
{
    Foundation::checkMainThread();
    setAlpha(count < 1 ? 0 : 1);
    if (auto image = std::dynamic_pointer_cast<UIKit::ImageView>(viewWithTag(imageTag)))
        image->setImage(UIKit::Image::imageNamed(imageNameForCount(count)));
    countWillShow(count);
    const std::string text = Foundation::format("%d", count);
    if (auto label = countLabel())
        label->setText(text);
    if (m_countLabelIPhone)
        m_countLabelIPhone->setText(text);
}

void CountBadgeView::checkStoredCount()
{
    Foundation::checkMainThread();
    setBageCount(storedCount());
}
