// The ORMMA view bridge (window.ormmaview): the link between the page's ORMMA interface and the
// ad view. The interface registers its "change" and "error" listeners here; the native side
// calls fireChangeEvent, fireErrorEvent and nativeCallComplete. Commands go to the native side
// as "ormma://command?key=value&..." page loads, one at a time: the next waits for the
// native side's acknowledgement and queued ones go out in the order they were asked for.
(function () {
    var listeners = { change: [], error: [] };
    var queue = [];
    var inFlight = false;

    // A value as the URL carries it: percent-encoded UTF-8 (every character a URL can hold;
    // escape() would write "%uXXXX" for text beyond Latin-1, which no URL holds).
    function encodeValue(value) {
        var text = String(value);
        try {
            return encodeURIComponent(text);
        } catch (e) {
            return escape(text);
        }
    }

    function send(url) {
        if (inFlight) {
            queue.push(url);
            return;
        }
        inFlight = true;
        window.location = url;
    }

    function fire(type, args) {
        var list = listeners[type].slice(0);
        for (var i = 0; i < list.length; i++) {
            try {
                list[i].apply(null, args);
            } catch (e) {
            }
        }
    }

    // Sends `command` with the pairs of `parameters` (key, value, key, value, ...); pairs whose
    // value is null or undefined are left out.
    function executeNativeCall(command, parameters) {
        var pairs = [];
        for (var i = 0; parameters && i + 1 < parameters.length; i += 2) {
            var value = parameters[i + 1];
            if (value === null || value === undefined)
                continue;
            pairs.push(parameters[i] + '=' + encodeValue(value));
        }
        send('ormma://' + command + (pairs.length ? '?' + pairs.join('&') : ''));
    }

    function flag(value) {
        return value ? 'Y' : 'N';
    }

    window.ormmaview = {
        addEventListener: function (type, listener) {
            if (listeners[type] && typeof listener === 'function')
                listeners[type].push(listener);
        },
        // What the native side calls.
        fireChangeEvent: function (properties) {
            fire('change', [properties]);
        },
        fireErrorEvent: function (message, action) {
            fire('error', [message, action]);
        },
        nativeCallComplete: function (command) {
            if (queue.length === 0) {
                inFlight = false;
                return;
            }
            window.location = queue.shift();
        },
        executeNativeCall: executeNativeCall,

        // The commands of the ORMMA interface.
        close: function () {
            executeNativeCall('close');
        },
        expand: function (dimensions, url, properties) {
            var ownClose = properties && properties.useCustomClose ? 'true' : 'false';
            executeNativeCall('expand', ['url', url, 'adButton', ownClose]);
        },
        hide: function () {
            executeNativeCall('hide');
        },
        show: function () {
            executeNativeCall('show');
        },
        open: function (url) {
            executeNativeCall('open', ['url', url]);
        },
        openMap: function (url, fullscreen) {
            executeNativeCall('openMap', ['url', url, 'fullscreen', flag(fullscreen)]);
        },
        resize: function (width, height) {
            executeNativeCall('resize', ['w', width, 'h', height]);
        },
        playAudio: function (url, p) {
            p = p || {};
            executeNativeCall('playAudio', ['url', url, 'autoplay', flag(p.autoplay), 'controls', flag(p.controls),
                                            'loop', flag(p.loop), 'position', flag(p.inline),
                                            'startStyle', p.startStyle, 'stopStyle', p.stopStyle]);
        },
        playVideo: function (url, p) {
            p = p || {};
            var position = p.position;
            executeNativeCall('playVideo', ['url', url, 'audioMuted', flag(p.audio === 'muted'),
                                            'autoplay', flag(p.autoplay), 'controls', flag(p.controls),
                                            'loop', flag(p.loop),
                                            'position', position ? [position.top, position.left, position.width,
                                                                    position.height].join(',') : null,
                                            'startStyle', p.startStyle, 'stopStyle', p.stopStyle]);
        },
        calendar: function (date, title, body) {
            executeNativeCall('calendar', ['date', date, 'title', title, 'body', body]);
        },
        phone: function (number) {
            executeNativeCall('phone', ['number', number]);
        },
        email: function (to, subject, body, html) {
            executeNativeCall('email', ['to', to, 'subject', subject, 'body', body, 'html', flag(html)]);
        },
        sms: function (to, body) {
            executeNativeCall('sms', ['to', to, 'body', body]);
        },
        addAsset: function (uri, alias) {
            executeNativeCall('addasset', ['uri', uri, 'alias', alias]);
        },
        request: function (uri, display) {
            executeNativeCall('request', ['uri', uri, 'display', display]);
        },
        removeAsset: function (alias) {
            executeNativeCall('removeasset', ['alias', alias]);
        }
    };
})();
