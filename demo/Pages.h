// The HTML pages of the demo's own server, in UTF-8: the problem-report page a show page opens
// in its web view, the thank-you page after it is sent, and the pages the alerts link to.
// Every value taken from the request is escaped before it goes into a page.
#pragma once

#include <string>

namespace Demo {

class Pages {
public:
    // `subject` names what the report is about (a show's title, or empty when unknown);
    // `target` is the request's path and query, which the form posts back to.
    static std::string reportProblem(const std::string& subject, const std::string& id,
                                     const std::string& version, const std::string& target);
    static std::string reportSent();
    static std::string alert(int id);
    static std::string escapeHTML(const std::string& text);
};

} // namespace Demo
