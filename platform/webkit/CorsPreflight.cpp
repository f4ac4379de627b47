#include "platform/webkit/detail/CorsPreflight.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/detail/CrossOrigin.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

namespace WebKit {

namespace {

// A remembered leave: what the answer allowed, until when (the monotonic clock's seconds).
struct Leave {
    double until = 0;
    std::set<std::string> methods; // as the answer wrote them
    std::set<std::string> headers; // in lower case
};

// By the page's origin, the address, and whether cookies go.
using LeaveKey = std::tuple<std::string, std::string, bool>;

std::map<LeaveKey, Leave>& leaves()
{
    static Foundation::NoDestructor<std::map<LeaveKey, Leave>> s_leaves;
    return *s_leaves;
}

std::string addressOf(const Foundation::URLRequest& request)
{
    auto url = request.url();
    std::string address = url ? url->absoluteString() : std::string();
    return address.substr(0, address.find('#'));
}

bool withCookies(const Foundation::URLRequest& request)
{
    return request.httpShouldHandleCookies();
}

// The items of a comma-separated list of an answer's header field, trimmed, empty ones left out.
std::set<std::string> listOf(const Foundation::Dictionary& fields, std::string_view name, bool lowercase)
{
    std::set<std::string> items;
    for (const std::string& item :
         Foundation::componentsSeparatedByString(CrossOrigin::fieldValue(fields, name).value_or(""), ",")) {
        std::string trimmed = Foundation::trim(item);
        if (!trimmed.empty())
            items.insert(lowercase ? Foundation::asciiLowercase(trimmed) : trimmed);
    }
    return items;
}

// How long the answer's leave lasts: its "Access-Control-Max-Age" within the cap, the default when
// it says nothing a number of seconds could be read from.
std::chrono::seconds maxAgeOf(const Foundation::Dictionary& fields)
{
    std::string text =
        Foundation::trim(CrossOrigin::fieldValue(fields, "Access-Control-Max-Age").value_or(""));
    uint64_t seconds = 0;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || failed == std::errc::invalid_argument || end != text.data() + text.size())
        return CorsPreflight::DefaultMaxAge;
    if (failed == std::errc::result_out_of_range || seconds > uint64_t(CorsPreflight::MaxAgeCap.count()))
        return CorsPreflight::MaxAgeCap;
    return std::chrono::seconds(seconds);
}

bool allowsMethod(const std::set<std::string>& methods, const std::string& method, bool cookies)
{
    return CrossOrigin::isSafelistedMethod(method) || methods.contains(method) ||
           (!cookies && methods.contains("*"));
}

// The first field of `names` (in lower case) the allowed ones do not cover; empty when none.
std::string headerNotAllowed(const std::set<std::string>& allowed, const std::vector<std::string>& names,
                             bool cookies)
{
    for (const std::string& name : names)
        if (!allowed.contains(name) && (cookies || !allowed.contains("*") || name == "authorization"))
            return name;
    return {};
}

std::string originOf(Page& page)
{
    auto document = Foundation::URL::fromString(page.document().url());
    return document ? CrossOrigin::serialize(*document) : std::string("null");
}

std::string blocked(const Foundation::URLRequest& request, const std::string& origin, const std::string& why)
{
    return "Access to XMLHttpRequest at '" + addressOf(request) + "' from origin '" + origin +
           "' has been blocked: the answer to its preflight " + why;
}

LoadedResource failure(const Foundation::URLRequest& request)
{
    LoadedResource failed;
    failed.error = Foundation::urlError(Foundation::URLErrorResourceUnavailable, request.url());
    return failed;
}

// Checks the pre-check's answer: remembers its leave, or says why there is none. Whether the
// request may go.
bool taken(const LoadedResource& answer, const Foundation::URLRequest& request, const std::string& origin,
           const CorsPreflight::Say& say)
{
    if (answer.error)
        return false;
    if (auto why = CorsPreflight::refusal(answer, request, origin)) {
        if (say)
            say(blocked(request, origin, *why));
        return false;
    }
    CorsPreflight::remember(answer, request, origin);
    return true;
}

// A request under way with its pre-check: letting go of it lets go of both, which cancels them.
struct Flight {
    std::shared_ptr<void> preflight;
    std::shared_ptr<void> request;
};

} // namespace

bool CorsPreflight::isNeeded(const Foundation::URLRequest& request, const std::string& documentURL)
{
    auto url = request.url();
    std::string scheme = url ? Foundation::asciiLowercase(url->scheme().value_or("")) : std::string();
    if (scheme != "http" && scheme != "https")
        return false;
    auto document = Foundation::URL::fromString(documentURL);
    if (document && CrossOrigin::sameOrigin(*document, *url))
        return false;
    return CrossOrigin::needsPreflight(request.httpMethod(), request.headerFields());
}

Foundation::URLRequestPtr CorsPreflight::preflightRequest(const Foundation::URLRequest& request,
                                                          const std::string& origin)
{
    auto preflight = Foundation::MutableURLRequest::create(Foundation::URL::fromString(addressOf(request)));
    preflight->setHTTPMethod("OPTIONS");
    preflight->setValue("*/*", "Accept");
    preflight->setValue(request.httpMethod(), "Access-Control-Request-Method");
    std::vector<std::string> names = CrossOrigin::unsafeHeaderNames(request.headerFields());
    if (!names.empty())
        preflight->setValue(Foundation::componentsJoinedByString(names, ","),
                            "Access-Control-Request-Headers");
    preflight->setValue(origin, "Origin");
    preflight->setHTTPShouldHandleCookies(false);
    return preflight;
}

std::optional<std::string> CorsPreflight::refusal(const LoadedResource& answer,
                                                  const Foundation::URLRequest& request,
                                                  const std::string& origin)
{
    auto reached = Foundation::URL::fromString(answer.url);
    if (!answer.url.empty() && (!reached || reached->absoluteString() != addressOf(request)))
        return std::string("was redirected");
    if (answer.statusCode < 200 || answer.statusCode > 299)
        return "is not a success (status " + std::to_string(answer.statusCode) + ")";
    const bool cookies = withCookies(request);
    if (!CrossOrigin::allowsReading(answer.headerFields, origin, cookies))
        return std::string(cookies ? "does not let this origin send it with credentials "
                                     "('Access-Control-Allow-Origin', '-Credentials')"
                                   : "does not let this origin send it (no 'Access-Control-Allow-Origin' "
                                     "for it)");
    const std::string method = request.httpMethod();
    if (!allowsMethod(listOf(answer.headerFields, "Access-Control-Allow-Methods", false), method, cookies))
        return "does not allow the method " + method + " ('Access-Control-Allow-Methods')";
    std::string header = headerNotAllowed(listOf(answer.headerFields, "Access-Control-Allow-Headers", true),
                                          CrossOrigin::unsafeHeaderNames(request.headerFields()), cookies);
    if (!header.empty())
        return "does not allow the header field " + header + " ('Access-Control-Allow-Headers')";
    return std::nullopt;
}

bool CorsPreflight::isRemembered(const Foundation::URLRequest& request, const std::string& origin)
{
    auto& all = leaves();
    auto found = all.find({origin, addressOf(request), withCookies(request)});
    if (found == all.end())
        return false;
    if (found->second.until <= Foundation::Clock::monotonic()) {
        all.erase(found);
        return false;
    }
    const bool cookies = withCookies(request);
    return allowsMethod(found->second.methods, request.httpMethod(), cookies) &&
           headerNotAllowed(found->second.headers, CrossOrigin::unsafeHeaderNames(request.headerFields()),
                            cookies)
               .empty();
}

void CorsPreflight::remember(const LoadedResource& answer, const Foundation::URLRequest& request,
                             const std::string& origin)
{
    const std::chrono::seconds maxAge = maxAgeOf(answer.headerFields);
    auto& all = leaves();
    const LeaveKey key{origin, addressOf(request), withCookies(request)};
    if (maxAge.count() == 0) {
        all.erase(key);
        return;
    }
    const double now = Foundation::Clock::monotonic();
    std::erase_if(all, [now](const auto& entry) { return entry.second.until <= now; });
    if (!all.contains(key) && all.size() >= RememberedLeaves)
        all.erase(std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return a.second.until < b.second.until;
        }));
    // The answer's leave replaces what was remembered of the address.
    all[key] = Leave{now + double(maxAge.count()),
                     listOf(answer.headerFields, "Access-Control-Allow-Methods", false),
                     listOf(answer.headerFields, "Access-Control-Allow-Headers", true)};
}

std::shared_ptr<void> CorsPreflight::send(PageClient& client, Page& page,
                                          const Foundation::URLRequestPtr& request, Say say, Done done)
{
    const std::string origin = originOf(page);
    if (!request || !isNeeded(*request, page.document().url()) || isRemembered(*request, origin))
        return client.pageSendsRequest(page, request, std::move(done));
    auto flight = std::make_shared<Flight>();
    // The flight is held by the caller's handle alone: while the answer can reach it, so can the
    // client and the page.
    flight->preflight =
        client.pageSendsRequest(page, preflightRequest(*request, origin),
                                [weak = std::weak_ptr<Flight>(flight), &client, &page, request, origin,
                                 say = std::move(say), done = std::move(done)](LoadedResource answer) {
                                    auto flight = weak.lock();
                                    if (!flight)
                                        return;
                                    if (!taken(answer, *request, origin, say)) {
                                        done(answer.error ? std::move(answer) : failure(*request));
                                        return;
                                    }
                                    flight->request = client.pageSendsRequest(page, request, done);
                                });
    return flight;
}

LoadedResource CorsPreflight::sendNow(PageClient& client, Page& page,
                                      const Foundation::URLRequestPtr& request, std::chrono::nanoseconds wait,
                                      const Say& say)
{
    const std::string origin = originOf(page);
    if (!request || !isNeeded(*request, page.document().url()) || isRemembered(*request, origin))
        return client.pageSendsRequestNow(page, request, wait);
    const double began = Foundation::Clock::monotonic();
    LoadedResource answer = client.pageSendsRequestNow(page, preflightRequest(*request, origin), wait);
    if (!taken(answer, *request, origin, say))
        return answer.error ? answer : failure(*request);
    const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(Foundation::Clock::monotonic() - began));
    return client.pageSendsRequestNow(page, request,
                                      std::max(wait - waited, std::chrono::nanoseconds::zero()));
}

} // namespace WebKit
