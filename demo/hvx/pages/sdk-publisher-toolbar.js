// The publisher toolbar's script, as the demo serves it. The SDK runs it in a page of its own
// (no base URL) and calls DUDO_initializeToolbar({adUnitID, credentials, adContent}); without
// credentials it asks the SDK to show the sign-in page, and once the sign-in page's title
// begins with "Success" the SDK calls DUDO_decodeImpression({adContent,
// authenticationPageTitle}), from which it takes the publisher's token and stores it. With
// credentials it shows what it knows of the ad. The demo server puts DUDO_TOOLBAR_ORIGIN (its
// own address) in front of this text.

function DUDO_toolbarMessage(name, parameters) {
    var pieces = [];
    for (var key in parameters || {}) {
        if (Object.prototype.hasOwnProperty.call(parameters, key))
            pieces.push(encodeURIComponent(key) + "=" + encodeURIComponent(String(parameters[key])));
    }
    window.location.href = "gmsg://toolbar/" + name + (pieces.length ? "?" + pieces.join("&") : "");
}

function DUDO_escape(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function DUDO_showToolbar(settings, publisher) {
    var content = settings.adContent || "";
    document.body.innerHTML =
        "<div style=\"font:15px sans-serif;padding:12px;color:#222\">" +
        "<h2 style=\"margin:0 0 8px 0\">Publisher Toolbar</h2>" +
        "<p>Signed in as <b>" + DUDO_escape(publisher) + "</b></p>" +
        "<p>Ad unit: <b>" + DUDO_escape(settings.adUnitID || "unknown") + "</b></p>" +
        "<p>Creative: " + content.length + " characters of HTML</p>" +
        "<p><a href=\"gmsg://toolbar/clearCredentials\">Sign out</a></p></div>";
    DUDO_toolbarMessage("showJavaScriptWebView");
}

var DUDO_settings = {};

function DUDO_initializeToolbar(settings) {
    DUDO_settings = settings || {};
    DUDO_toolbarMessage("log", {text: "initialised"});
    if (DUDO_settings.credentials && DUDO_settings.credentials.publisher)
        DUDO_showToolbar(DUDO_settings, DUDO_settings.credentials.publisher);
    else
        DUDO_toolbarMessage("loadAuthenticationUri", {authenticationUri: DUDO_TOOLBAR_ORIGIN + "/toolbar/signin"});
}

function DUDO_decodeImpression(impression) {
    var title = String(impression.authenticationPageTitle || "");
    var match = /publisher=([A-Za-z0-9_-]+)/.exec(title);
    var publisher = match ? match[1] : "publisher";
    DUDO_toolbarMessage("storeCredentials", {publisher: publisher, token: "demo-" + publisher});
    DUDO_showToolbar(DUDO_settings, publisher);
}
