// The ad server's search core script, as the demo serves it for search banners. It is the core
// script's twin: the same messages, the same ad endpoint, with "script=search" in the ad URL so
// the demo (and a test) can tell a search banner's request; the search keys travel in the
// request parameters' "extras" like any other extras.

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
    DUDO_sendMessage("loadSdkConstants", {bad_ad_report_path: "/s/reportAd", as_domains: window.location.hostname});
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
              "&request_id=" + encodeURIComponent(requestId) + "&script=search" +
              "&params=" + encodeURIComponent(JSON.stringify(parameters));
    DUDO_sendMessage("loadAdURL", {request_id: requestId, url: url});
}
