// The skip-button reflow: an ad's skip and close elements ("cdSkip", "cdClose") are brought to the
// front and made to lay out again (one pixel wider for a tick), so they show over whatever the
// ad's own content put above them, as the page takes shape and for the ten seconds after.
var cdSkipIntervalCount = 1;
var cdSkipInterval = null;
var cd_prevOnLoad = window.onload;

function cd_SkipDOMReady() {
    var ids = ['cdSkip', 'cdClose'];
    for (var i = 0; i < ids.length; i++) {
        var element = document.getElementById(ids[i]);
        if (!element)
            continue;
        var width = element.style.width;
        element.style.zIndex = 2147483646;
        element.style.width = (element.offsetWidth + 1) + 'px';
        setTimeout((function (element, width) {
            return function () {
                element.style.width = width;
                element.style.zIndex = 2147483646;
            };
        })(element, width), 0);
    }
}

if (document.addEventListener)
    document.addEventListener('DOMContentLoaded', cd_SkipDOMReady, false);
setTimeout(cd_SkipDOMReady, 500);
window.onload = function () {
    if (typeof cd_prevOnLoad === 'function')
        cd_prevOnLoad.apply(this, arguments);
    cd_SkipDOMReady();
};
cdSkipInterval = setInterval(function () {
    cd_SkipDOMReady();
    cdSkipIntervalCount++;
    if (cdSkipIntervalCount >= 21)
        clearInterval(cdSkipInterval);
}, 500);
