// The ad server's core script, as the demo serves it. The SDK runs it as the only content of a
// hidden page whose origin is the script's host, calls DUDO_buildAdURL with a request's
// parameters and DUDO_getSdkConstants after each request, and hears the answers as "gmsg"
// navigations: gmsg://<any host>/<message>?<key>=<value>&... with every key and value
// percent-encoded, so no "&", ";" or "=" of a value (the ad URL holds all three) splits it.
//
// The ad URL is this host's ad endpoint with the slot name, the request identifier and the
// whole parameter object as JSON; the demo answers per slot name from there. The search core
// script ("/safa/sdk-core-v40.js") is this text after `var DUDO_SCRIPT_KIND = "search";`, and
// its ad URLs say "script=search".

var DUDO_AD_PATH = "/mads/gma";

function DUDO_origin() {
    return "https://" + window.location.host;
}

function DUDO_sendMessage(name, parameters) {
    var pieces = [];
    for (var key in parameters) {
        if (Object.prototype.hasOwnProperty.call(parameters, key))
            pieces.push(encodeURIComponent(key) + "=" + encodeURIComponent(String(parameters[key])));
    }
    window.location.href = "gmsg://mobileads/" + name + (pieces.length ? "?" + pieces.join("&") : "");
}

function DUDO_getSdkConstants() {
    var origin = DUDO_origin();
    DUDO_sendMessage("loadSdkConstants", {
        mraid_banner_path: origin + "/mraid/v1/mraid_app_banner.js",
        mraid_interstitial_path: origin + "/mraid/v1/mraid_app_interstitial.js",
        mraid_expanded_banner_path: origin + "/mraid/v1/mraid_app_expanded_banner.js",
        mraid_disable_redirect: "0",
        bad_ad_report_path: "/s/reportAd",
        as_domains: window.location.hostname
    });
}

function DUDO_buildAdURL(parameters) {
    var requestId = "";
    if (parameters && parameters.request_id !== undefined && parameters.request_id !== null)
        requestId = String(parameters.request_id);
    if (!parameters || typeof parameters.slotname !== "string" || parameters.slotname === "") {
        DUDO_sendMessage("invalidRequest", {request_id: requestId});
        return;
    }
    var url = DUDO_origin() + DUDO_AD_PATH + "?slotname=" + encodeURIComponent(parameters.slotname) +
              "&request_id=" + encodeURIComponent(requestId) +
              (typeof DUDO_SCRIPT_KIND === "string" ? "&script=" + encodeURIComponent(DUDO_SCRIPT_KIND) : "") +
              "&params=" + encodeURIComponent(JSON.stringify(parameters));
    var answer = {request_id: requestId, url: url};
    // A swipeable banner lays the demo's activation overlay over its ad.
    if (parameters.swipeable === "1")
        answer.activation_overlay_url = DUDO_origin() + "/mads/overlay";
    DUDO_sendMessage("loadAdURL", answer);
}
