#include "platform/services/MailComposeViewController.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

#include <atomic>

namespace MessageUI {

namespace {

std::atomic<bool> s_canSendMail{true};

} // namespace

std::shared_ptr<MailComposeViewController> MailComposeViewController::create()
{
    if (!canSendMail())
        return nullptr;
    return std::make_shared<MailComposeViewController>();
}

bool MailComposeViewController::canSendMail()
{
    return s_canSendMail;
}

void MailComposeViewController::setCanSendMail(bool can)
{
    s_canSendMail = can;
}

void MailComposeViewController::finishWithResult(MailComposeResult result)
{
    if (auto delegate = m_delegate.lock())
        delegate->mailComposeControllerDidFinish(self<MailComposeViewController>(), result, nullptr);
}

void MailComposeViewController::viewDidLoad()
{
    view()->setBackgroundColor(UIKit::Color::whiteColor());
}

} // namespace MessageUI
