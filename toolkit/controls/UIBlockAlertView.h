// An alert that reports its dismissal to a block instead of a delegate: it is its own delegate
// and, when it is dismissed, calls its completion block once with the index of the button that
// dismissed it (0 is the cancel button, 1 the OK button), then lets the block go.
//
//     auto alert = UIBlockAlertView::alertViewWithTitle("Келмора", "Remove selected files?", "Yes", "No");
//     alert->setCompletionBlock([](int index) { ... });
//     alert->show();
//
// Main-thread objects.
#pragma once

#include "platform/uikit/AlertView.h"
#include "platform/uikit/AlertViewDelegate.h"

#include <functional>
#include <memory>
#include <string>

class UIBlockAlertView : public Foundation::Named<UIBlockAlertView, "UIBlockAlertView", UIKit::AlertView>,
                         public UIKit::AlertViewDelegate {
public:
    using CompletionBlock = std::function<void(int buttonIndex)>;

    using Named::Named;

    // The cancel button's title as the cancel button (0), the OK button's as the one other (1).
    static std::shared_ptr<UIBlockAlertView> alertViewWithTitle(std::string title, std::string message,
                                                                std::string okButton,
                                                                std::string cancelButton);

    const CompletionBlock& completionBlock() const { return m_completionBlock; }
    void setCompletionBlock(CompletionBlock block) { m_completionBlock = std::move(block); }

    void alertViewDidDismissWithButtonIndex(UIKit::AlertView& alertView, int buttonIndex) override;

private:
    CompletionBlock m_completionBlock;
};
