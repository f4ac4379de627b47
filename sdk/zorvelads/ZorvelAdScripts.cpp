#include "sdk/zorvelads/ZorvelAdScripts.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/ScriptLiteral.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"

#include <cstddef>

namespace ZorvelAdScriptsData {
extern const char hogan_2_0_0_min_js[];
extern const std::size_t hogan_2_0_0_min_js_size;
extern const char zorvelbridge_js[];
extern const std::size_t zorvelbridge_js_size;
extern const char mraid_js[];
extern const std::size_t mraid_js_size;
std::string templateCacheFill(std::string_view text, std::string_view code)
{
    return "(function(){try{var h=window.Hogan;"
           "if(h&&typeof h.Template==='function'&&h.cache&&typeof h.cache==='object'){var t=" +
           WebKit::scriptLiteral(text) + ";h.cache[t+'||false']=new h.Template(new Function('c','p','i'," +
           WebKit::scriptLiteral(code) + "),t,h,{});}}catch(e){}})();";
}

} // namespace ZorvelAdScriptsData

namespace ZorvelAdScripts {

std::string_view hogan()
{
    return {ZorvelAdScriptsData::hogan_2_0_0_min_js, ZorvelAdScriptsData::hogan_2_0_0_min_js_size};
}

std::string_view zorvelBridge()
{
    return {ZorvelAdScriptsData::zorvelbridge_js, ZorvelAdScriptsData::zorvelbridge_js_size};
}

std::string_view mraid()
{
    return {ZorvelAdScriptsData::mraid_js, ZorvelAdScriptsData::mraid_js_size};
}

std::string closeButtonImageURL()
{
    constexpr const char* Path = "/adSpaceStyles/images/bttn-close-bw.png";
    // The server the ads come from: the host alone may name another machine (the analytics
    // agent watches it for reachability) when the ad server's address was set on its own.
    std::optional<Foundation::URL> server = Foundation::URL::fromString(ZorvelNetworkUtil::adServerUrl());
    if (server && server->scheme() && server->host() && !server->host()->empty())
        return *server->scheme() + "://" + *server->host() +
               (server->port() ? std::string(":") + std::to_string(*server->port()) : "") + Path;
    return "https://" + ZorvelNetworkUtil::adServerHost() + Path;
}

std::string installStatement(bool withTemplateEngine, bool takeover, CoreGraphics::Size screen)
{
    return Foundation::format(
        "%@ %@ %@", withTemplateEngine ? "window.Hogan=Hogan;" : "",
        "window.zorveladapter=zorvelBridgeCtor(window);window.zorvelAdapterAvailable=true;"
        "if(typeof window.ZorvelAdapterReady === 'function'){window.ZorvelAdapterReady();}",
        Foundation::format(
            "window.mraid=mraidCtor(window.zorveladapter,{placementType:%@, width:%f, height:%f, "
            "isModal:%@, closeButtonImage:%@});",
            takeover ? "\"interstitial\"" : "\"inline\"", screen.width, screen.height,
            takeover ? "true" : "false", WebKit::scriptLiteral(closeButtonImageURL())));
}

std::string_view onloadHook()
{
    return "(function(){var kept=window.onload;window.onload=function(){"
           "if(typeof kept === 'function'){kept.apply(this, arguments);}"
           "window.location.href='zorvel://zorvelcall?event=didCompleteFullLoad';};})();";
}

std::string_view mraidCheck()
{
    return "function findMe(tag, attr, file){"
           "var pattern=new RegExp(file.replace(/[.*+?^${}()|[\\]\\\\]/g, '\\\\$&')+'$');"
           "var elements=document.getElementsByTagName(tag);"
           "for(var i=0;i<elements.length;i++){var value=elements[i].getAttribute(attr);"
           "if(value && pattern.test(value)){return value;}}return '';}"
           "var mraidjsLoaded=findMe('script', 'src', 'mraid.js');mraidjsLoaded;";
}

std::string stateReport(std::string_view state)
{
    return "if(window.mraid && typeof window.mraid.stateChange === 'function'){window.mraid.stateChange(" +
           WebKit::scriptLiteral(state) + ");}";
}

std::string_view mraidDisable()
{
    return "if(window.mraid && typeof window.mraid.disable === 'function'){window.mraid.disable();}";
}

std::string templateCacheFill(std::string_view text, std::string_view code)
{
    return "(function(){try{var h=window.Hogan;"
           "if(h&&typeof h.Template==='function'&&h.cache&&typeof h.cache==='object'){var t=" +
           WebKit::scriptLiteral(text) + ";h.cache[t+'||false']=new h.Template(new Function('c','p','i'," +
           WebKit::scriptLiteral(code) + "),t,h,{});}}catch(e){}})();";
}

} // namespace ZorvelAdScripts
