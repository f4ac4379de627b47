// The MRAID bridge (window.mraidbridge): the link between the page's MRAID interface and the
// ad view, and, on iOS devices, a console whose lines reach the native log. The interface
// registers its "ready", "change" and "error" listeners here; the native side calls
// fireReadyEvent, fireChangeEvent, fireErrorEvent and nativeCallComplete. Commands go to the
// native side as "mraid://command?key=value&..." page loads, one at a time: the next waits for
// the native side's acknowledgement and queued ones go out in the order they were asked for.
(function () {
    var agent = String(navigator.userAgent).toLowerCase();
    if (agent.indexOf('iphone') >= 0 || agent.indexOf('ipad') >= 0 || agent.indexOf('ipod') >= 0) {
        // Each line is a frame load of "ios-log: <message>" that the native side writes to its log
        // and refuses; the frame goes at once.
        var line = function () {
            var parts = [];
            for (var i = 0; i < arguments.length; i++)
                parts.push(String(arguments[i]));
            var frame = document.createElement('iframe');
            frame.setAttribute('src', 'ios-log: ' + parts.join(' '));
            document.documentElement.appendChild(frame);
            frame.parentNode.removeChild(frame);
        };
        window.console = { log: line, debug: line, info: line, warn: line, error: line };
    }

    var listeners = { ready: [], change: [], error: [] };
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

    function fire(type, args) {
        var list = listeners[type].slice(0);
        for (var i = 0; i < list.length; i++) {
            try {
                list[i].apply(null, args);
            } catch (e) {
            }
        }
    }

    window.mraidbridge = {
        addEventListener: function (type, listener) {
            if (listeners[type] && typeof listener === 'function')
                listeners[type].push(listener);
        },
        // Sends `command` with the members of `parameters`, in their order; members whose value
        // is null are left out.
        executeNativeCall: function (command, parameters) {
            var pairs = [];
            for (var key in parameters) {
                if (Object.prototype.hasOwnProperty.call(parameters, key) && parameters[key] !== null)
                    pairs.push(key + '=' + encodeValue(parameters[key]));
            }
            var url = 'mraid://' + command + (pairs.length ? '?' + pairs.join('&') : '');
            if (inFlight) {
                queue.push(url);
                return;
            }
            inFlight = true;
            window.location = url;
        },
        // What the native side calls.
        fireReadyEvent: function () {
            fire('ready', []);
        },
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
        }
    };
})();
