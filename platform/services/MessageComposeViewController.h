// The text-message composer ("MFMessageComposeViewController"): a screen that lets the user send
// one text message the application filled in. It records the recipients and body it was given
// and, when the user is done (finishWithResult), tells its delegate. Whether the device can
// send text is a setting of the stand-in (yes unless a test says otherwise).
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace MessageUI {

enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void
    messageComposeViewControllerDidFinish(const std::shared_ptr<MessageComposeViewController>& controller,
                                          MessageComposeResult result)
    {
    }
};

class MessageComposeViewController
    : public Foundation::Named<MessageComposeViewController, "MFMessageComposeViewController",
                               UIKit::ViewController> {
public:
    static bool canSendText();
    static void setCanSendText(bool can);

    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const
    {
        return m_delegate.lock();
    }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    const std::vector<std::string>& recipients() const { return m_recipients; }
    void setRecipients(std::vector<std::string> recipients) { m_recipients = std::move(recipients); }
    const std::string& body() const { return m_body; }
    void setBody(std::string body) { m_body = std::move(body); }

    void finishWithResult(MessageComposeResult result);

    void viewDidLoad() override;

private:
    std::weak_ptr<MessageComposeViewControllerDelegate> m_delegate;
    std::vector<std::string> m_recipients;
    std::string m_body;
};

} // namespace MessageUI
