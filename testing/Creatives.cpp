#include "testing/Creatives.h"

#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Testing::Creatives {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << path << " is missing: run scripts/setup";
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

std::string name(Library library)
{
    switch (library) {
    case Library::JQuery1:
        return "jquery-1.11.3";
    case Library::JQuery2:
        return "jquery-2.2.4";
    case Library::JQuery3:
        return "jquery-3.7.1";
    case Library::Zepto:
        return "zepto-1.2.0";
    }
    return {};
}

bool isJQuery(Library library)
{
    return library != Library::Zepto;
}

std::string script(Library library)
{
    std::string folder = std::string(KELMORA_NPM_DIR) + "/" + name(library);
    if (isJQuery(library))
        return readFile(folder + "/dist/jquery.js");
    return readFile(folder + "/dist/zepto.js") + "\n" + readFile(folder + "/src/touch.js");
}

std::string page(Library library)
{
    return readFile(TestEnvironment::sourceDir() + "/testing/fixtures/creatives/" +
                    (isJQuery(library) ? "jquery.html" : "zepto.html"));
}

std::string pageWithLibraryInside(Library library)
{
    std::string markup = page(library);
    const std::string element = "<script src=\"library.js\"></script>";
    size_t at = markup.find(element);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the creative page loads no library.js";
        return markup;
    }
    return markup.replace(at, element.size(), "<script>\n" + script(library) + "\n</script>");
}

std::string reportAtLoad(Library library)
{
    std::string common = "selectors:1,1,1,1,2 classes:ready seen wide,true data:spring-sale,300,false,1 "
                         "clone:2,2,Сезон 1 ready";
    return isJQuery(library) ? common + " animate:250px,0.5" : common;
}

std::string tappedStep(Library library)
{
    return isJQuery(library) ? "click:1,Купить" : "tap:1,Купить";
}

} // namespace Testing::Creatives
