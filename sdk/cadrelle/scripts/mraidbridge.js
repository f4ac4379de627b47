// The MRAID bridge (window.mraidbridge): the link between the page's MRAID interface and the
// ad view, and, on iOS devices, a console whose lines reach the native log. The interface
// registers its "ready", "change" and "error" listeners here; the native side calls
// fireReadyEvent, fireChangeEvent, fireErrorEvent and nativeCallComplete. Commands go to the
// native side as "mraid://command?key=value&..." page loads, one at a time
// (cdScriptKit.Bridge).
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

    var bridge = new window.cdScriptKit.Bridge('mraid');
    window.mraidbridge = bridge.add({
        // Sends `command` with `pairs` (keys and values in turn).
        executeNativeCall: function (command, pairs) {
            bridge.commands.send(command, pairs);
        },
        fireReadyEvent: function () {
            bridge.listeners.fire('ready');
        }
    });
})();
