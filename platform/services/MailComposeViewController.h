// The mail composer ("MFMailComposeViewController"): a screen that lets the user send one
// message the application filled in. It records the recipients, copies, blind copies, subject
// and body it was given and, when the user is done (finishWithResult), tells its delegate.
// `create` answers nothing while the device cannot send mail (setCanSendMail(false)), as the
// platform's initialiser does on a device without a mail account.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace MessageUI {

enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewController;

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(const std::shared_ptr<MailComposeViewController>& controller,
                                                MailComposeResult result, const Foundation::ErrorPtr& error)
    {
    }
};

class MailComposeViewController
    : public Foundation::Named<MailComposeViewController, "MFMailComposeViewController",
                               UIKit::ViewController> {
public:
    // Nothing while the device cannot send mail.
    static std::shared_ptr<MailComposeViewController> create();
    static bool canSendMail();
    static void setCanSendMail(bool can);

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const
    {
        return m_delegate.lock();
    }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    const std::vector<std::string>& toRecipients() const { return m_to; }
    void setToRecipients(std::vector<std::string> recipients) { m_to = std::move(recipients); }
    const std::vector<std::string>& ccRecipients() const { return m_cc; }
    void setCcRecipients(std::vector<std::string> recipients) { m_cc = std::move(recipients); }
    const std::vector<std::string>& bccRecipients() const { return m_bcc; }
    void setBccRecipients(std::vector<std::string> recipients) { m_bcc = std::move(recipients); }
    const std::string& subject() const { return m_subject; }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    const std::string& messageBody() const { return m_body; }
    bool isBodyHTML() const { return m_bodyIsHTML; }
    void setMessageBody(std::string body, bool isHTML)
    {
        m_body = std::move(body);
        m_bodyIsHTML = isHTML;
    }

    // The user sent, saved or cancelled: the delegate hears it.
    void finishWithResult(MailComposeResult result);

    MailComposeViewController() = default;
    void viewDidLoad() override;

private:
    std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
    std::vector<std::string> m_to, m_cc, m_bcc;
    std::string m_subject, m_body;
    bool m_bodyIsHTML = false;
};

} // namespace MessageUI
