#include "toolkit/controls/UIBlockAlertView.h"

std::shared_ptr<UIBlockAlertView> UIBlockAlertView::alertViewWithTitle(std::string title, std::string message,
                                                                       std::string okButton,
                                                                       std::string cancelButton)
{
    auto alert = std::make_shared<UIBlockAlertView>();
    alert->setTitle(std::move(title));
    alert->setMessage(std::move(message));
    alert->setCancelButtonIndex(alert->addButtonWithTitle(std::move(cancelButton)));
    alert->addButtonWithTitle(std::move(okButton));
    alert->setDelegate(std::weak_ptr<UIKit::AlertViewDelegate>(alert));
    return alert;
}

void UIBlockAlertView::alertViewDidDismissWithButtonIndex(UIKit::AlertView&, int buttonIndex)
{
    if (!m_completionBlock)
        return;
    // Let go of the block before it runs: it may hold what holds this alert.
    CompletionBlock block = std::move(m_completionBlock);
    m_completionBlock = nullptr;
    block(buttonIndex);
}
