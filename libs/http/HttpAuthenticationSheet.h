// The login sheet's screen: what an HttpAuthenticationDialog shows when a request needs a user
// name and password that only the user can give. A navigation bar titled with the host (the
// proxy's for a proxy), with Cancel on the left, "Login" on the right and, in portrait, the
// prompt "Login to this secure server." (or "...proxy server."); below it a grouped table with
// the "User" and "Password" fields and, for NTLM, a "Domain" section, headed by the realm and
// footed by how the password travels. The user-name field is first responder; on the phone the
// table makes room for the keyboard. The sheet is presented modally (a form sheet on the
// tablet) by an invisible controller whose zero-sized view sits in the application's first
// window.
//
// install() makes it the request library's presenter; the application's launch installs it:
//     HttpAuthenticationSheet::install();
//
// Login copies the fields into the dialog and answers every request waiting for the same
// credentials; Cancel fails them. When the sheet has gone, the next waiting request gets one.
// Main-thread objects.
#pragma once

#include "libs/http/HttpAuthenticationDialog.h"
#include "libs/http/HttpAutorotatingViewController.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/TableViewDelegate.h"
#include "platform/uikit/TextField.h"

#include <memory>
#include <vector>

class HttpAuthenticationSheet : public Foundation::Named<HttpAuthenticationSheet, "HttpAuthenticationSheet",
                                                         HttpAutorotatingViewController>,
                                public UIKit::TableViewDataSource,
                                public UIKit::TableViewDelegate {
public:
    // The request library's presenter from now on (idempotent).
    static void install();

    explicit HttpAuthenticationSheet(std::shared_ptr<HttpAuthenticationDialog> dialog);
    ~HttpAuthenticationSheet() override;

    const std::shared_ptr<HttpAuthenticationDialog>& dialog() const { return m_dialog; }
    const std::shared_ptr<UIKit::NavigationBar>& navigationBar() const { return m_navigationBar; }
    const std::shared_ptr<UIKit::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<UIKit::TextField>& usernameField() const { return m_usernameField; }
    const std::shared_ptr<UIKit::TextField>& passwordField() const { return m_passwordField; }
    const std::shared_ptr<UIKit::TextField>& domainField() const { return m_domainField; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // The dialog forgets the sheet and the next waiting request gets its own.
    void viewDidDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(UIKit::InterfaceOrientation orientation,
                                                   double duration) override;

    // The bar's buttons.
    void login();
    void cancel();

    int numberOfSectionsInTableView(UIKit::TableView& tableView) override;
    int numberOfRowsInSection(UIKit::TableView& tableView, int section) override;
    std::shared_ptr<UIKit::TableViewCell> cellForRowAtIndexPath(UIKit::TableView& tableView,
                                                                const UIKit::IndexPath& indexPath) override;
    std::string titleForHeaderInSection(UIKit::TableView& tableView, int section) override;
    std::string titleForFooterInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForHeaderInSection(UIKit::TableView& tableView, int section) override;
    std::optional<Float> heightForFooterInSection(UIKit::TableView& tableView, int section) override;

private:
    // The prompt for the device's orientation, the bar sized to it and the table below it.
    void showTitle();
    void keyboardWillShow(const Foundation::Dictionary& userInfo);
    void copyFieldsToDialog();

    std::shared_ptr<HttpAuthenticationDialog> m_dialog;
    std::shared_ptr<UIKit::NavigationBar> m_navigationBar;
    std::shared_ptr<UIKit::TableView> m_tableView;
    std::shared_ptr<UIKit::TextField> m_usernameField;
    std::shared_ptr<UIKit::TextField> m_passwordField;
    std::shared_ptr<UIKit::TextField> m_domainField;
    // One cell a field, made with the fields: section 0 (user, password), section 1 (domain).
    std::vector<std::shared_ptr<UIKit::TableViewCell>> m_cells;
};
