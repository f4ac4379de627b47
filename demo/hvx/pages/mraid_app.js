// The demo's MRAID container script: a small mraid object over the SDK's gmsg bridge, enough
// for the demo creatives (state, placement, open, expand, close, events). The server serves it
// once per kind of ad, after a first line naming it in DUDO_MRAID_PLACEMENT.
(function () {
    if (window.mraid) return;
    var placement = window.DUDO_MRAID_PLACEMENT || 'banner';
    var listeners = {};
    var state = 'loading';
    function send(name, params) {
        var query = [];
        for (var key in params) query.push(key + '=' + encodeURIComponent(params[key]));
        window.location = 'gmsg://mobileads.harlund.com/' + name + (query.length ? '?' + query.join('&') : '');
    }
    function fire(event, args) {
        var list = listeners[event] || [];
        for (var i = 0; i < list.length; i++) list[i].apply(null, args || []);
    }
    window.mraid = {
        placement: placement,
        getVersion: function () { return '1.0'; },
        getState: function () { return state; },
        getPlacementType: function () { return placement === 'interstitial' ? 'interstitial' : 'inline'; },
        isViewable: function () { return state !== 'hidden' && state !== 'loading'; },
        addEventListener: function (event, listener) { (listeners[event] = listeners[event] || []).push(listener); },
        removeEventListener: function (event, listener) {
            var list = listeners[event] || [];
            for (var i = 0; i < list.length; i++) if (list[i] === listener) list.splice(i, 1);
        },
        open: function (url) { send('open', {a: 'browser', u: url}); },
        expand: function () { send('open', {a: 'expand'}); },
        close: function () { send('close', {}); },
        useCustomClose: function (custom) { send('customClose', {custom_close: custom ? '1' : '0'}); }
    };
    var previous = window.DUDO_ReceiveMessage;
    window.DUDO_ReceiveMessage = function (name, info) {
        if (name === 'onshow' || name === 'collapsed') { state = 'default'; fire('stateChange', [state]); }
        if (name === 'expanding') { state = 'expanded'; fire('stateChange', [state]); }
        if (name === 'onhide') { state = 'hidden'; fire('stateChange', [state]); }
        if (previous) previous(name, info);
    };
    state = 'default';
    fire('ready');
    setTimeout(function () { fire('ready'); }, 0);
})();
