#include "sdk/cadrelle/CdInjectedScripts.h"

#include <cstddef>
#include <string>

namespace CdScripts {
extern const char cdkit_js[];
extern const std::size_t cdkit_js_size;
extern const char ormmaview_js[];
extern const std::size_t ormmaview_js_size;
extern const char ormma_js[];
extern const std::size_t ormma_js_size;
extern const char cdskip_js[];
extern const std::size_t cdskip_js_size;
extern const char mraidbridge_js[];
extern const std::size_t mraidbridge_js_size;
extern const char mraid_js[];
extern const std::size_t mraid_js_size;
} // namespace CdScripts

namespace CdInjectedScripts {

namespace {

std::string element(const char* script, std::size_t size)
{
    return "<script type=\"text/javascript\">\n" + std::string(script, size) + "</script>\n";
}

} // namespace

std::string_view ormmaViewBridge()
{
    static const std::string text = element(CdScripts::cdkit_js, CdScripts::cdkit_js_size) +
                                    element(CdScripts::ormmaview_js, CdScripts::ormmaview_js_size);
    return text;
}

std::string_view ormmaInterface()
{
    static const std::string text = element(CdScripts::ormma_js, CdScripts::ormma_js_size) +
                                    element(CdScripts::cdskip_js, CdScripts::cdskip_js_size);
    return text;
}

std::string_view mraidBridge()
{
    static const std::string text = element(CdScripts::mraidbridge_js, CdScripts::mraidbridge_js_size);
    return text;
}

std::string_view mraidInterface()
{
    static const std::string text = element(CdScripts::mraid_js, CdScripts::mraid_js_size);
    return text;
}

} // namespace CdInjectedScripts
