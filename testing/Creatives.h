// The creatives ad agencies write with the libraries they build with, for tests that run them
// where the application shows pages (the page host, kelmora-page, the ads' web views): each page
// (fixtures/creatives/) loads its library from "library.js", does what such creatives do at load
// (selectors, classes, data, clone, a call to action, jQuery's animate), keeps a report of each
// step (`creativeReport()` in the page) and marks its progress with elements whose ids say it
// ("ready", "animated", "tapped"). The libraries are the published files scripts/setup fetches
// from the npm registry into build/npm; a missing one fails the test, naming what to run.
//
//     std::string page = Testing::Creatives::page(Testing::Creatives::Library::JQuery3);
//     std::string script = Testing::Creatives::script(Testing::Creatives::Library::JQuery3);
#pragma once

#include <string>
#include <vector>

namespace Testing::Creatives {

enum class Library { JQuery1, JQuery2, JQuery3, Zepto };
inline const std::vector<Library> All = {Library::JQuery1, Library::JQuery2, Library::JQuery3,
                                         Library::Zepto};

// "jquery-1.11.3", "jquery-2.2.4", "jquery-3.7.1", "zepto-1.2.0".
std::string name(Library library);
bool isJQuery(Library library);
// The library's published script (Zepto's with its touch module after it); empty, with a test
// failure, when it was not fetched.
std::string script(Library library);
// The library's creative page, loading the library from "library.js" (next to the page).
std::string page(Library library);
// The same page with the library's script in its script element, for a place that serves one
// document.
std::string pageWithLibraryInside(Library library);
// What the page reports once it ran to its end: the steps in order, before any tap. jQuery's
// ends with its animation ("animate:250px,0.5"), which comes after "ready".
std::string reportAtLoad(Library library);
// The report's step a tap on the call to action adds (the first tap).
std::string tappedStep(Library library);

} // namespace Testing::Creatives
