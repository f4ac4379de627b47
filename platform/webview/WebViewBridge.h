// A script bridge from a web view's page to native code: the page sends a command by asking its
// web view to load a URL of the bridge's own scheme (gmsg://host/name?key=value&...,
// mraid://name?key=value, zorvel://zorvelcall?event=...), and native code answers by calling a
// function of the page. Ad pages are hostile, so every SDK's bridge goes through this one helper:
//   - a bridge is given its schemes (any case) and hosts (none: any host), and where the
//     command's name stands (the path after its first "/", or the host);
//   - one reader turns the URL into the name and its parameters (text to text, a later key
//     winning): pieces split at the form's separators (a run counts as one), a piece without "="
//     is skipped, and key and value are unescaped as the form says (below);
//   - a URL past maxLength, or with more than maxParameters pieces, is dropped whole;
//   - in the web-view delegate (receive), a command counts only when the web view's own main
//     page sent it (UIKit::WebView::isStartedByOwnMainPage): not a child frame's page, not a
//     page a link, a script or a redirect went to. What is dropped is logged once per page;
//   - answers call a page function with texts quoted as script literals (WebKit::scriptLiteral),
//     so nothing a page sent can end the string it goes back in.
//
//     UIKit::WebViewBridge bridge("HVXActivationViewDelegate", {.schemes = {"gmsg"}});
//     auto received = bridge.receive(webView, request);   // in webViewShouldStartLoadWithRequest
//     if (received.verdict == UIKit::WebViewBridge::Verdict::NotACommand)
//         return true;
//     if (received.command)
//         act(received.command->name, received.command->parameters);
//     return false;                                       // a command URL never loads
//
// Escapes: Escapes::UTF8 reads %XX as the bytes of UTF-8 text and skips a piece whose key or value
// has a malformed escape or is no UTF-8 (encodeURIComponent's form); Escapes::Script also reads
// what a page's escape() writes: %uXXXX (surrogate pairs joined), and a %XX byte that starts no
// UTF-8 sequence as a Latin-1 character; a malformed escape stays as written, as unescape()
// leaves it; bytes written as they are read like escaped ones. "+" is a space only where the
// form says so. (A URL holds no %uXXXX nor a malformed escape: the platform's URLs refuse them,
// and the page host does not navigate to them; readQuery meets them in texts a page hands over
// otherwise.)
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/ScriptHeap.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace UIKit {

class WebView;

class WebViewBridge {
public:
    enum class NameIn { Path, Host };
    enum class Escapes { UTF8, Script };
    // What a piece with a second "=" gives: nothing (skipped), or the text between the first and
    // the second "=" as its value.
    enum class SecondEquals { SkipsPiece, EndsValue };

    struct Form {
        std::vector<std::string> schemes;
        // Compared as written; empty: any host.
        std::vector<std::string> hosts{};
        NameIn nameIn = NameIn::Path;
        std::string separators = "&";
        Escapes escapes = Escapes::UTF8;
        bool plusIsSpace = false;
        SecondEquals secondEquals = SecondEquals::SkipsPiece;
        // Far above what a real ad page sends (a whole creative's HTML in one parameter, a few
        // dozen parameters), far below what would cost a turn of the main loop to read.
        size_t maxLength = 256 * 1024;
        size_t maxParameters = 64;
    };

    struct Command {
        std::string name;
        Foundation::Dictionary parameters;
    };

    // What receive found.
    enum class Verdict {
        NotACommand, // another scheme or host: the delegate's other rules decide
        Dropped,     // a command URL from another page than the web view's own, or past the bounds
        Unnamed,     // a command URL of the own page that names no command
        Command,     // a command to carry out
    };
    struct Received {
        Verdict verdict = Verdict::NotACommand;
        std::optional<Command> command;
    };

    // `owner` names the bridge in its log lines (the delegate's class name).
    WebViewBridge(std::string owner, Form form);

    const Form& form() const { return m_form; }
    // The line logged once per page for a command from another page, "%@" standing for its
    // name. By default "<owner>: dropped the command "<name>" from a page other than the web
    // view's own"; " (further ones on this page are not logged)" follows.
    void setForeignSenderLine(std::string format) { m_foreignSenderLine = std::move(format); }

    // Whether the URL is of the bridge's schemes and hosts.
    bool isCommandURL(const std::optional<Foundation::URL>& url) const;
    // The command a URL of the bridge carries; nothing for another URL, one naming no command
    // or one past the bounds.
    std::optional<Command> read(const Foundation::URL& url) const;
    // The parameters of a query text read by `form`; nothing past its maxParameters.
    static std::optional<Foundation::Dictionary> readQuery(std::string_view query, const Form& form);
    // One key or value unescaped by `form`; nothing when it does not read (Escapes::UTF8 only).
    static std::optional<std::string> unescape(std::string_view text, const Form& form);

    // In the delegate's webViewShouldStartLoadWithRequest: what the request is to this bridge.
    // A command URL (any verdict but NotACommand) must be refused, whatever else happens.
    Received receive(WebView& webView, const Foundation::URLRequestPtr& request) const;

    // One argument of an answer: a text goes in as a script literal; a number or a flag as
    // itself; json() as written, for a JSON text that a JSON writer made.
    class Argument {
    public:
        Argument(std::string_view text);
        Argument(const char* text) : Argument(std::string_view(text)) {}
        Argument(const std::string& text) : Argument(std::string_view(text)) {}
        Argument(double number);
        Argument(int number) : Argument(double(number)) {}
        Argument(bool flag);
        static Argument json(std::string text);
        const std::string& script() const { return m_script; }

    private:
        Argument() = default;
        std::string m_script;
    };
    // The script text that calls `function` (a dotted name of the page: "DUDO_ReceiveMessage",
    // "window.mraidbridge.nativeCallComplete") with `arguments`. A name that is not a dotted
    // identifier is a programming error (Foundation::Exception).
    static std::string callScript(std::string_view function, std::initializer_list<Argument> arguments = {});
    // Calls it in the web view's page now.
    static WebKit::ScriptOutcome answer(WebView& webView, std::string_view function,
                                        std::initializer_list<Argument> arguments = {});

private:
    std::optional<std::string> nameOf(const Foundation::URL& url) const;
    // Why a URL of the bridge is past the bounds, or nothing.
    std::optional<std::string> overBounds(const Foundation::URL& url) const;

    std::string m_owner;
    Form m_form;
    std::string m_foreignSenderLine;
};

} // namespace UIKit
