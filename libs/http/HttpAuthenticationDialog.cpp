#include "libs/http/HttpAuthenticationDialog.h"

#include "libs/http/HttpRequest.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/HTTPAuthentication.h"

#include <algorithm>
#include <mutex>

using namespace Foundation;

namespace {

// The class-wide state: the sheet on screen and the waiting requests are used on the main
// thread only; the presenter is also asked for from requests' threads, under its lock.
struct DialogState {
    std::mutex presenterLock;
    std::shared_ptr<HttpAuthenticationDialog::Presenter> presenter;
    std::shared_ptr<HttpAuthenticationDialog> onScreen;
    std::vector<std::shared_ptr<HttpRequest>> waiting;
};

DialogState& dialogState()
{
    // Never destroyed: a request's thread may still ask while the process exits.
    static NoDestructor<DialogState> s_state;
    return *s_state;
}

void forgetWaiting(const std::shared_ptr<HttpRequest>& request)
{
    auto& waiting = dialogState().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), request), waiting.end());
}

} // namespace

void HttpAuthenticationDialog::setPresenter(std::shared_ptr<Presenter> presenter)
{
    auto& state = dialogState();
    std::lock_guard lock(state.presenterLock);
    std::swap(state.presenter, presenter);
}

std::shared_ptr<HttpAuthenticationDialog::Presenter> HttpAuthenticationDialog::presenter()
{
    auto& state = dialogState();
    std::lock_guard lock(state.presenterLock);
    return state.presenter;
}

bool HttpAuthenticationDialog::canPresent()
{
    return static_cast<bool>(presenter());
}

void HttpAuthenticationDialog::presentAuthenticationDialogForRequest(
    const std::shared_ptr<HttpRequest>& request)
{
    checkMainThread();
    auto& state = dialogState();
    if (state.onScreen) {
        state.waiting.push_back(request);
        return;
    }
    auto dialog = std::make_shared<HttpAuthenticationDialog>(
        request, request->authenticationNeeded() == 2 ? ProxyAuthentication : ServerAuthentication);
    state.onScreen = dialog;
    dialog->show();
}

void HttpAuthenticationDialog::dismissDialogOnScreen()
{
    checkMainThread();
    if (auto dialog = dialogState().onScreen)
        if (auto shown = presenter())
            shown->dismiss(dialog);
}

std::shared_ptr<HttpAuthenticationDialog> HttpAuthenticationDialog::dialogOnScreen()
{
    checkMainThread();
    return dialogState().onScreen;
}

std::vector<std::shared_ptr<HttpRequest>> HttpAuthenticationDialog::requestsWaitingForDialog()
{
    checkMainThread();
    return dialogState().waiting;
}

HttpAuthenticationDialog::HttpAuthenticationDialog(std::shared_ptr<HttpRequest> request, Type type)
    : m_request(std::move(request)), m_type(type)
{
}

void HttpAuthenticationDialog::show()
{
    checkMainThread();
    m_usernameField = {"", "User", false};
    m_passwordField = {"", "Password", true};
    m_domainField = {"", "Domain", false};
    auto presenter = HttpAuthenticationDialog::presenter();
    if (!presenter) {
        // The interface went away since the request asked: nobody can answer.
        auto& state = dialogState();
        if (state.onScreen.get() == this)
            state.onScreen.reset();
        m_request->cancelAuthentication();
        return;
    }
    presenter->present(self<HttpAuthenticationDialog>());
}

void HttpAuthenticationDialog::dismiss()
{
    checkMainThread();
    auto presenter = HttpAuthenticationDialog::presenter();
    if (!presenter) {
        viewDidDisappear(false);
        return;
    }
    presenter->dismiss(self<HttpAuthenticationDialog>());
}

void HttpAuthenticationDialog::viewDidDisappear(bool)
{
    checkMainThread();
    auto me = self<HttpAuthenticationDialog>();
    auto& state = dialogState();
    if (state.onScreen == me)
        state.onScreen.reset();
    RunLoop::main().perform([me] { me->presentNextDialog(); });
}

void HttpAuthenticationDialog::presentNextDialog()
{
    checkMainThread();
    auto& state = dialogState();
    if (state.waiting.empty() || state.onScreen)
        return;
    auto next = state.waiting.front();
    state.waiting.erase(state.waiting.begin());
    presentAuthenticationDialogForRequest(next);
}

std::optional<std::string> HttpAuthenticationDialog::scheme() const
{
    return m_type == ProxyAuthentication ? m_request->proxyAuthenticationScheme()
                                         : m_request->authenticationScheme();
}

std::optional<std::string> HttpAuthenticationDialog::realm() const
{
    return m_type == ProxyAuthentication ? m_request->proxyAuthenticationRealm()
                                         : m_request->authenticationRealm();
}

bool HttpAuthenticationDialog::asksForDomain() const
{
    return scheme() == std::string(CFNetwork::HTTPAuthenticationSchemeNTLM);
}

std::vector<std::shared_ptr<HttpRequest>> HttpAuthenticationDialog::requestsRequiringTheseCredentials() const
{
    std::vector<std::shared_ptr<HttpRequest>> requests;
    auto mine = m_request->url();
    for (const auto& other : dialogState().waiting) {
        auto theirs = other->url();
        if (other->authenticationNeeded() != m_request->authenticationNeeded() || !mine || !theirs)
            continue;
        if (theirs->host() != mine->host() || theirs->port() != mine->port() ||
            theirs->scheme() != mine->scheme())
            continue;
        auto theirRealm =
            m_type == ProxyAuthentication ? other->proxyAuthenticationRealm() : other->authenticationRealm();
        if (theirRealm != realm())
            continue;
        requests.push_back(other);
    }
    requests.push_back(m_request);
    return requests;
}

void HttpAuthenticationDialog::loginWithCredentialsFromDialog()
{
    checkMainThread();
    bool withDomain = asksForDomain();
    for (const auto& request : requestsRequiringTheseCredentials()) {
        if (m_type == ProxyAuthentication) {
            request->setProxyUsername(m_usernameField.text);
            request->setProxyPassword(m_passwordField.text);
            if (withDomain)
                request->setProxyDomain(m_domainField.text);
        } else {
            request->setUsername(m_usernameField.text);
            request->setPassword(m_passwordField.text);
            if (withDomain)
                request->setDomain(m_domainField.text);
        }
        request->retryUsingSuppliedCredentials();
        forgetWaiting(request);
    }
    dismiss();
}

void HttpAuthenticationDialog::cancelAuthenticationFromDialog()
{
    checkMainThread();
    for (const auto& request : requestsRequiringTheseCredentials()) {
        request->cancelAuthentication();
        forgetWaiting(request);
    }
    dismiss();
}

// ---------------------------------------------------------------------------------------
// What the sheet shows

std::string HttpAuthenticationDialog::title() const
{
    if (m_type == ProxyAuthentication)
        return m_request->proxyHost().value_or("");
    auto url = m_request->url();
    return url ? url->host().value_or("") : std::string();
}

std::string HttpAuthenticationDialog::prompt(bool portrait) const
{
    if (!portrait)
        return "";
    return m_type == ProxyAuthentication ? "Login to this secure proxy server."
                                         : "Login to this secure server.";
}

int HttpAuthenticationDialog::numberOfSections() const
{
    return asksForDomain() ? 2 : 1;
}

int HttpAuthenticationDialog::numberOfRowsInSection(int section) const
{
    return section == 0 ? 2 : 1;
}

std::optional<std::string> HttpAuthenticationDialog::titleForHeaderInSection(int section) const
{
    return section == 0 ? realm() : std::nullopt;
}

double HttpAuthenticationDialog::heightForHeaderInSection(int section, bool tablet) const
{
    if (section != 0)
        return 0;
    return tablet ? 54 : 30;
}

std::optional<std::string> HttpAuthenticationDialog::titleForFooterInSection(int section) const
{
    if (section != numberOfSections() - 1)
        return std::nullopt;
    auto url = m_request->url();
    bool secureTransport = url && url->scheme() && lowercase(*url->scheme()) == "https";
    // A proxy is spoken to in plain HTTP whatever the URL's scheme, so Basic reaches it
    // readable.
    bool inClear = scheme() == std::string(CFNetwork::HTTPAuthenticationSchemeBasic) &&
                   (m_type == ProxyAuthentication || !secureTransport);
    return inClear ? "Password will be sent in the clear." : "Password will be sent securely.";
}

double HttpAuthenticationDialog::heightForFooterInSection(int section) const
{
    return section == numberOfSections() - 1 ? 30 : 0;
}
