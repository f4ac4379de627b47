// The page side of the ad view's bridge. zorvelBridgeCtor(window) makes the adapter the ad view
// installs as window.zorveladapter: executeCall(command, key, value, ...) sends one call as the
// load of a frame that is taken out again at once,
//     zorvel://zorvelcall?event=<command>&<key>=<value>...
// (pairs whose value is null or undefined are left out), and the ad view answers each call it
// has processed by evaluating "zorveladapter.callComplete()". One call is out at a time: a call
// made while another waits for its answer is queued, and each answer sends the oldest queued
// call, so the ad view hears the calls in the order the page made them.
function zorvelBridgeCtor(window) {
    var document = window.document;
    // Calls not answered yet; the first of them is the one sent.
    var calls = [];

    // Percent-encoded UTF-8, which the ad view reads back whole; escape() would write "%uXXXX"
    // for Cyrillic and the ad view would lose the value. Null for a text that has no UTF-8 form
    // (a lone surrogate): its pair is left out.
    function encode(value) {
        try {
            return encodeURIComponent(String(value));
        } catch (e) {
            return null;
        }
    }

    function send(url) {
        var frame = document.createElement('iframe');
        frame.setAttribute('src', url);
        document.documentElement.appendChild(frame);
        frame.parentNode.removeChild(frame);
    }

    return {
        executeCall: function (command) {
            var url = 'zorvel://zorvelcall?event=' + (encode(command) || '');
            for (var i = 1; i + 1 < arguments.length; i += 2) {
                var value = arguments[i + 1];
                if (value === null || value === undefined)
                    continue;
                var key = encode(arguments[i]);
                var text = encode(value);
                if (key !== null && text !== null)
                    url += '&' + key + '=' + text;
            }
            calls.push(url);
            if (calls.length === 1)
                send(url);
        },
        callComplete: function () {
            calls.shift();
            if (calls.length > 0)
                send(calls[0]);
        }
    };
}
