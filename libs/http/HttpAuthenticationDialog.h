// The login sheet an asynchronous request puts up when a server (401) or proxy (407) wants a
// user name and password that neither the request, its stores nor its delegate could give.
// One sheet is on screen at a time; requests that come while it is up wait in line, and the
// sheet's Login answers every waiting request for the same host, port, scheme and realm at
// once. When a sheet goes away, the next waiting request gets its own.
//
// The sheet's logic is here: what it shows (title, prompt, the grouped table's sections,
// placeholders, header and footer texts and heights), the text its fields hold, and what Login
// and Cancel do. A Presenter puts it on screen: HttpAuthenticationSheet builds the view tree
// (navigation bar, table, presentation as a form sheet on the tablet) and installs itself as
// the presenter; the application's launch installs it. Until a presenter is installed no sheet
// can be shown, and a request that would need one fails with "Authentication needed".
//
// Everything here runs on the main thread.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HttpRequest;

class HttpAuthenticationDialog
    : public Foundation::Named<HttpAuthenticationDialog, "HttpAuthenticationDialog"> {
public:
    enum Type : int { ServerAuthentication = 0, ProxyAuthentication = 1 };

    // What one of the sheet's text fields holds.
    struct TextField {
        std::string text;
        std::string placeholder;
        bool secureTextEntry = false;
    };

    class Presenter {
    public:
        virtual ~Presenter() = default;
        // Shows the sheet modally, with the user-name field first responder.
        virtual void present(const std::shared_ptr<HttpAuthenticationDialog>& dialog) = 0;
        // Takes it off screen (animated), then calls `viewDidDisappear` on it.
        virtual void dismiss(const std::shared_ptr<HttpAuthenticationDialog>& dialog) = 0;
    };

    static void setPresenter(std::shared_ptr<Presenter> presenter);
    static std::shared_ptr<Presenter> presenter();
    static bool canPresent();

    // Shows a sheet for the request, or lines the request up while one is on screen.
    static void presentAuthenticationDialogForRequest(const std::shared_ptr<HttpRequest>& request);
    // Takes the sheet on screen away.
    static void dismissDialogOnScreen();
    static std::shared_ptr<HttpAuthenticationDialog> dialogOnScreen();
    static std::vector<std::shared_ptr<HttpRequest>> requestsWaitingForDialog();

    HttpAuthenticationDialog(std::shared_ptr<HttpRequest> request, Type type);

    const std::shared_ptr<HttpRequest>& request() const { return m_request; }
    Type type() const { return m_type; }

    // Fills the fields and hands the sheet to the presenter.
    void show();
    void dismiss();
    void viewDidDisappear(bool animated);
    void presentNextDialog();
    // The waiting requests this sheet's answer fits, followed by its own request.
    std::vector<std::shared_ptr<HttpRequest>> requestsRequiringTheseCredentials() const;
    // The "Login" button.
    void loginWithCredentialsFromDialog();
    // The Cancel button.
    void cancelAuthenticationFromDialog();

    TextField& usernameField() { return m_usernameField; }
    TextField& passwordField() { return m_passwordField; }
    TextField& domainField() { return m_domainField; }

    // What the sheet shows.
    std::string title() const;
    std::string prompt(bool portrait) const;
    std::string loginButtonTitle() const { return "Login"; }
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    std::optional<std::string> titleForHeaderInSection(int section) const;
    double heightForHeaderInSection(int section, bool tablet) const;
    std::optional<std::string> titleForFooterInSection(int section) const;
    double heightForFooterInSection(int section) const;

private:
    // The scheme and realm the sheet asks for (the proxy's for a proxy sheet).
    std::optional<std::string> scheme() const;
    std::optional<std::string> realm() const;
    bool asksForDomain() const;

    std::shared_ptr<HttpRequest> m_request;
    Type m_type;
    TextField m_usernameField;
    TextField m_passwordField;
    TextField m_domainField;
};
