#include "platform/services/MessageComposeViewController.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

#include <atomic>

namespace MessageUI {

namespace {

std::atomic<bool> s_canSendText{true};

} // namespace

bool MessageComposeViewController::canSendText()
{
    return s_canSendText;
}

void MessageComposeViewController::setCanSendText(bool can)
{
    s_canSendText = can;
}

void MessageComposeViewController::finishWithResult(MessageComposeResult result)
{
    if (auto delegate = m_delegate.lock())
        delegate->messageComposeViewControllerDidFinish(self<MessageComposeViewController>(), result);
}

void MessageComposeViewController::viewDidLoad()
{
    view()->setBackgroundColor(UIKit::Color::whiteColor());
}

} // namespace MessageUI
