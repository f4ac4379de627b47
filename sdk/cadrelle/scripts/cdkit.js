// What the four ad-page scripts share (window.cdScriptKit), the first script of the page: the
// listener lists of the bridges and interfaces, the command channel each bridge sends its
// commands on, and the copies the interfaces hand out.
window.cdScriptKit = (function () {
    function has(object, key) {
        return Object.prototype.hasOwnProperty.call(object, key);
    }

    // A copy of an object's own members: what a getter hands out, so the ad cannot change the
    // interface's state through it.
    function copy(object) {
        var result = {};
        for (var key in object) {
            if (has(object, key))
                result[key] = object[key];
        }
        return result;
    }

    // Runs table[key](value) for each member of `properties` the table knows, in the members'
    // order: how the interfaces apply the native side's change events.
    function applyEach(properties, table) {
        for (var key in properties) {
            if (has(properties, key) && has(table, key))
                table[key](properties[key]);
        }
    }

    // Listeners by event name. A listener that throws does not keep the others from hearing.
    function Listeners() {
        this.lists = {};
    }
    Listeners.prototype.add = function (type, listener) {
        if (typeof listener === 'function')
            (this.lists[type] = this.lists[type] || []).push(listener);
    };
    // Without a listener, every listener of the event goes.
    Listeners.prototype.remove = function (type, listener) {
        var list = this.lists[type];
        if (!list)
            return;
        if (listener === undefined) {
            delete this.lists[type];
            return;
        }
        for (var i = list.length - 1; i >= 0; i--) {
            if (list[i] === listener)
                list.splice(i, 1);
        }
    };
    // Tells the listeners of `type`, with the arguments that follow it.
    Listeners.prototype.broadcast = function (type) {
        this.fire(type, Array.prototype.slice.call(arguments, 1));
    };
    Listeners.prototype.fire = function (type, args) {
        var list = (this.lists[type] || []).slice(0);
        for (var i = 0; i < list.length; i++) {
            try {
                list[i].apply(null, args || []);
            } catch (e) {
            }
        }
    };

    // A value as the URL carries it: percent-encoded UTF-8, which every character can be
    // written as and the native side reads back whole (escape() would write "%uXXXX" for text
    // beyond Latin-1, which no URL holds, and the command would be lost).
    function encodeValue(value) {
        var text = String(value);
        try {
            return encodeURIComponent(text);
        } catch (e) {
            return escape(text); // a lone surrogate
        }
    }

    // A bridge's commands: "<scheme>://command?key=value&..." page loads, one at a time. While
    // one is in flight the next waits in the queue; each acknowledgement of the native side
    // sends the oldest, so commands go out in the order they were made.
    function Commands(scheme) {
        this.scheme = scheme;
        this.queue = [];
        this.inFlight = false;
    }
    // `pairs` holds keys and values in turn; pairs whose value is null or undefined are left out.
    Commands.prototype.send = function (command, pairs) {
        var query = [];
        for (var i = 0; pairs && i + 1 < pairs.length; i += 2) {
            if (pairs[i + 1] !== null && pairs[i + 1] !== undefined)
                query.push(pairs[i] + '=' + encodeValue(pairs[i + 1]));
        }
        var url = this.scheme + '://' + command + (query.length ? '?' + query.join('&') : '');
        if (this.inFlight) {
            this.queue.push(url);
            return;
        }
        this.inFlight = true;
        window.location = url;
    };
    Commands.prototype.complete = function () {
        if (this.queue.length === 0) {
            this.inFlight = false;
            return;
        }
        window.location = this.queue.shift();
    };

    // What both bridges are made of: their listeners ("ready", "change", "error"), their
    // commands, and the object the page sees with the calls they share; each bridge adds its own.
    function Bridge(scheme) {
        var listeners = this.listeners = new Listeners();
        var commands = this.commands = new Commands(scheme);
        this.object = {
            addEventListener: function (type, listener) {
                listeners.add(type, listener);
            },
            // What the native side calls.
            fireChangeEvent: function (properties) {
                listeners.fire('change', [properties]);
            },
            fireErrorEvent: function (message, action) {
                listeners.fire('error', [message, action]);
            },
            nativeCallComplete: function (command) {
                commands.complete();
            }
        };
    }
    Bridge.prototype.add = function (members) {
        for (var key in members) {
            if (has(members, key))
                this.object[key] = members[key];
        }
        return this.object;
    };

    return { has: has, copy: copy, applyEach: applyEach, Listeners: Listeners, Commands: Commands, Bridge: Bridge };
})();
