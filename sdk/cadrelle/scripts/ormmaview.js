// The ORMMA view bridge (window.ormmaview): the link between the page's ORMMA interface and the
// ad view. The interface registers its "change" and "error" listeners here; the native side
// calls fireChangeEvent, fireErrorEvent and nativeCallComplete. Commands go to the native side
// as "ormma://command?key=value&..." page loads, one at a time (cdScriptKit.Bridge).
(function () {
    var bridge = new window.cdScriptKit.Bridge('ormma');

    function send(command, pairs) {
        bridge.commands.send(command, pairs);
    }

    function flag(value) {
        return value ? 'Y' : 'N';
    }

    // The commands of the ORMMA interface.
    window.ormmaview = bridge.add({
        close: function () {
            send('close');
        },
        // The close flag travels as "adButton": whether the ad draws its own close.
        expand: function (dimensions, url, properties) {
            send('expand', ['url', url, 'adButton', properties && properties.useCustomClose ? 'true' : 'false']);
        },
        hide: function () {
            send('hide');
        },
        show: function () {
            send('show');
        },
        open: function (url) {
            send('open', ['url', url]);
        },
        openMap: function (url, fullscreen) {
            send('openMap', ['url', url, 'fullscreen', flag(fullscreen)]);
        },
        resize: function (width, height) {
            send('resize', ['w', width, 'h', height]);
        },
        playAudio: function (url, p) {
            p = p || {};
            send('playAudio', ['url', url, 'autoplay', flag(p.autoplay), 'controls', flag(p.controls),
                               'loop', flag(p.loop), 'position', flag(p.inline), 'startStyle', p.startStyle,
                               'stopStyle', p.stopStyle]);
        },
        playVideo: function (url, p) {
            p = p || {};
            var at = p.position;
            send('playVideo', ['url', url, 'audioMuted', flag(p.audio === 'muted'), 'autoplay', flag(p.autoplay),
                               'controls', flag(p.controls), 'loop', flag(p.loop),
                               'position', at ? [at.top, at.left, at.width, at.height].join(',') : null,
                               'startStyle', p.startStyle, 'stopStyle', p.stopStyle]);
        },
        calendar: function (date, title, body) {
            send('calendar', ['date', date, 'title', title, 'body', body]);
        },
        phone: function (number) {
            send('phone', ['number', number]);
        },
        email: function (to, subject, body, html) {
            send('email', ['to', to, 'subject', subject, 'body', body, 'html', flag(html)]);
        },
        sms: function (to, body) {
            send('sms', ['to', to, 'body', body]);
        },
        addAsset: function (uri, alias) {
            send('addasset', ['uri', uri, 'alias', alias]);
        },
        request: function (uri, display) {
            send('request', ['uri', uri, 'display', display]);
        },
        removeAsset: function (alias) {
            send('removeasset', ['alias', alias]);
        }
    });
})();
