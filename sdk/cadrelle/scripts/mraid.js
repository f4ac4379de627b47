// The MRAID 2.0 interface for ads (window.mraid), on the MRAID bridge. Its state lives in the
// page: the native side moves it through the bridge's change events and the setters below, and
// every call the ad makes that needs the native side becomes a bridge command.
(function () {
    var bridge = window.mraidbridge;
    var EVENTS = ['error', 'info', 'ready', 'stateChange', 'viewableChange', 'sizeChange'];

    var state = 'loading';
    var viewable = false;
    var placementType = 'unknown';
    var size = { width: 0, height: 0 };
    var screenSize = { width: 0, height: 0 };
    var maxSize = { width: 0, height: 0 };
    var currentPosition = { x: 0, y: 0, width: 0, height: 0 };
    var defaultPosition = { x: 0, y: 0, width: 0, height: 0 };
    var expandProperties = { width: -1, height: -1, useCustomClose: false, isModal: true };
    var expandSizeSet = false;
    var resizeProperties = {
        width: 0, height: 0, customClosePosition: 'top-right', offsetX: 0, offsetY: 0, allowOffscreen: true
    };
    var orientationProperties = { allowOrientationChange: true, forceOrientation: 'none' };
    var features = { sms: true, tel: true, calendar: true, storePicture: true, inlineVideo: true };
    var listeners = {};

    function copy(object) {
        var result = {};
        for (var key in object) {
            if (Object.prototype.hasOwnProperty.call(object, key))
                result[key] = object[key];
        }
        return result;
    }

    function broadcast(type) {
        var list = (listeners[type] || []).slice(0);
        var args = Array.prototype.slice.call(arguments, 1);
        for (var i = 0; i < list.length; i++) {
            try {
                list[i].apply(null, args);
            } catch (e) {
            }
        }
    }

    function error(message, action) {
        broadcast('error', message, action);
    }

    function isTrue(value) {
        return value === true || value === 'true';
    }

    // Asks the native side for the sizes and positions the getters answer: all of them when the
    // native side first sets the state, the current position at each later change (not on
    // hiding: a full-screen ad leaves the screen then).
    function askForPositions(all) {
        if (all) {
            bridge.executeNativeCall('setScreenSize');
            bridge.executeNativeCall('setMraidMaxSize');
            bridge.executeNativeCall('setMraidDefaultPosition');
        }
        bridge.executeNativeCall('setCurrentPosition');
    }

    var apply = {
        state: function (value) {
            var first = state === 'loading';
            state = value;
            if (first)
                broadcast('info', 'Native SDK initialized.');
            broadcast('stateChange', state);
            if (state !== 'hidden')
                askForPositions(first);
        },
        viewable: function (value) {
            viewable = isTrue(value);
            broadcast('viewableChange', viewable);
        },
        placementType: function (value) {
            placementType = value;
        },
        screenSize: function (value) {
            screenSize = { width: value.width, height: value.height };
            if (!expandSizeSet) {
                expandProperties.width = value.width;
                expandProperties.height = value.height;
            }
        },
        size: function (value) {
            size = { width: value.width, height: value.height };
            broadcast('sizeChange', size.width, size.height);
        }
    };

    bridge.addEventListener('ready', function () {
        broadcast('ready');
    });
    bridge.addEventListener('change', function (properties) {
        for (var key in properties) {
            if (Object.prototype.hasOwnProperty.call(apply, key))
                apply[key](properties[key]);
        }
    });
    bridge.addEventListener('error', error);

    window.mraid = {
        getVersion: function () {
            return '2.0';
        },
        addEventListener: function (event, listener) {
            if (EVENTS.indexOf(event) < 0) {
                error('Unknown event: ' + event, 'addEventListener');
                return;
            }
            if (typeof listener !== 'function')
                return;
            (listeners[event] = listeners[event] || []).push(listener);
        },
        // Without a listener, every listener of the event goes.
        removeEventListener: function (event, listener) {
            var list = listeners[event];
            if (!list)
                return;
            if (listener === undefined) {
                delete listeners[event];
                return;
            }
            for (var i = list.length - 1; i >= 0; i--) {
                if (list[i] === listener)
                    list.splice(i, 1);
            }
        },
        getState: function () {
            return state;
        },
        getPlacementType: function () {
            return placementType;
        },
        isViewable: function () {
            return viewable;
        },
        open: function (url) {
            if (!url) {
                error('URL is required.', 'open');
                return;
            }
            bridge.executeNativeCall('open', { url: url });
        },
        close: function () {
            if (state === 'hidden') {
                error('Ad cannot be closed when it is already hidden.', 'close');
                return;
            }
            bridge.executeNativeCall('close');
        },
        // The ad's own close flag always travels with the expansion: the SDK draws its close
        // button unless the ad said it draws its own.
        expand: function (url) {
            if (state !== 'default') {
                error('Ad can only be expanded from the default state.', 'expand');
                return;
            }
            var parameters = { shouldUseCustomClose: expandProperties.useCustomClose ? 'true' : 'false' };
            if (expandSizeSet && expandProperties.width >= 0 && expandProperties.height >= 0) {
                parameters.w = expandProperties.width;
                parameters.h = expandProperties.height;
            }
            parameters.isModal = 'true';
            if (url)
                parameters.url = url;
            bridge.executeNativeCall('expand', parameters);
        },
        useCustomClose: function (flag) {
            expandProperties.useCustomClose = !!flag;
        },
        getExpandProperties: function () {
            return copy(expandProperties);
        },
        setExpandProperties: function (properties) {
            if (!properties)
                return;
            if (typeof properties.width === 'number' && typeof properties.height === 'number') {
                expandProperties.width = properties.width;
                expandProperties.height = properties.height;
                expandSizeSet = true;
            }
            if (properties.useCustomClose !== undefined)
                expandProperties.useCustomClose = !!properties.useCustomClose;
            expandProperties.isModal = true;
        },
        resize: function () {
            var p = resizeProperties;
            if (!p.width || !p.height) {
                error('Resize properties must be set before calling resize.', 'resize');
                return;
            }
            bridge.executeNativeCall('mraidresize', {
                width: p.width, height: p.height, customClosePos: p.customClosePosition,
                offsetX: p.offsetX, offsetY: p.offsetY, allowOffscreen: p.allowOffscreen ? 'true' : 'false'
            });
        },
        getResizeProperties: function () {
            return copy(resizeProperties);
        },
        setResizeProperties: function (properties) {
            resizeProperties = copy(properties || {});
        },
        getOrientationProperties: function () {
            return copy(orientationProperties);
        },
        setOrientationProperties: function (properties) {
            orientationProperties = copy(properties || {});
            bridge.executeNativeCall('changeOrientation', {
                allowOrientationChange: orientationProperties.allowOrientationChange === false ? 'false' : 'true',
                forceOrientation: orientationProperties.forceOrientation || 'none'
            });
        },
        getCurrentPosition: function () {
            return copy(currentPosition);
        },
        getDefaultPosition: function () {
            return copy(defaultPosition);
        },
        getMaxSize: function () {
            return copy(maxSize);
        },
        getScreenSize: function () {
            return copy(screenSize);
        },
        getSize: function () {
            return copy(size);
        },
        supports: function (feature) {
            return features[feature] === true;
        },
        createCalendarEvent: function (event) {
            bridge.executeNativeCall('calendar', { eventData: JSON.stringify(event) });
        },
        playVideo: function (url) {
            bridge.executeNativeCall('playVideo', { url: url });
        },
        storePicture: function (uri) {
            bridge.executeNativeCall('storePicture', { uri: uri });
        },

        // What the native side calls.
        setSupportsFeature: function (feature, value) {
            features[feature] = isTrue(value);
        },
        setScreenSize: function (value) {
            screenSize = { width: value.width, height: value.height };
        },
        setMraidMaxSize: function (value) {
            maxSize = { width: value.width, height: value.height };
        },
        setCurrentPosition: function (r) {
            currentPosition = { x: r.x, y: r.y, width: r.width, height: r.height };
        },
        setMraidDefaultPosition: function (r) {
            defaultPosition = { x: r.x, y: r.y, width: r.width, height: r.height };
        },
        sendChangeSizeEvent: function (width, height) {
            size = { width: width, height: height };
            broadcast('sizeChange', width, height);
        }
    };
})();
