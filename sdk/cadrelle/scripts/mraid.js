// The MRAID 2.0 interface for ads (window.mraid), on the MRAID bridge. Its state lives in the
// page: the native side moves it through the bridge's change events and the setters below, and
// every call the ad makes that needs the native side becomes a bridge command.
(function () {
    var kit = window.cdScriptKit;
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
    var listeners = new kit.Listeners();
    // The bridge told "ready" while the state was still "loading".
    var readyPending = false;

    function error(message, action) {
        listeners.broadcast('error', message, action);
    }

    function isTrue(value) {
        return value === true || value === 'true';
    }

    function size2(value) {
        return { width: value.width, height: value.height };
    }

    function rect(value) {
        return { x: value.x, y: value.y, width: value.width, height: value.height };
    }

    // Asks the native side for the sizes and positions the getters answer: all of them when the
    // native side first sets the state, the current position at each later change (not on
    // hiding: a full-screen ad leaves the screen then).
    function askForPositions(all) {
        var names = all ? ['setScreenSize', 'setMraidMaxSize', 'setMraidDefaultPosition', 'setCurrentPosition']
                        : ['setCurrentPosition'];
        for (var i = 0; i < names.length; i++)
            bridge.executeNativeCall(names[i]);
    }

    var apply = {
        state: function (value) {
            var first = state === 'loading';
            state = value;
            if (first)
                listeners.broadcast('info', 'Native SDK initialized.');
            listeners.broadcast('stateChange', state);
            if (state !== 'hidden')
                askForPositions(first);
            if (readyPending) {
                readyPending = false;
                listeners.broadcast('ready');
            }
        },
        viewable: function (value) {
            viewable = isTrue(value);
            listeners.broadcast('viewableChange', viewable);
        },
        placementType: function (value) {
            placementType = value;
        },
        // The screen size stands for the expand size until the ad sets its own.
        screenSize: function (value) {
            screenSize = size2(value);
            if (!expandSizeSet) {
                expandProperties.width = value.width;
                expandProperties.height = value.height;
            }
        },
        size: function (value) {
            size = size2(value);
            listeners.broadcast('sizeChange', size.width, size.height);
        }
    };

    // An ad hears "ready" once it may act: the native side tells the bridge before it sets the
    // first state, so "ready" waits for that state.
    bridge.addEventListener('ready', function () {
        if (state === 'loading')
            readyPending = true;
        else
            listeners.broadcast('ready');
    });
    bridge.addEventListener('change', function (properties) {
        kit.applyEach(properties, apply);
    });
    bridge.addEventListener('error', error);

    window.mraid = {
        getVersion: function () {
            return '2.0';
        },
        addEventListener: function (event, listener) {
            if (EVENTS.indexOf(event) < 0)
                error('Unknown event: ' + event, 'addEventListener');
            else
                listeners.add(event, listener);
        },
        removeEventListener: function (event, listener) {
            listeners.remove(event, listener);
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
            if (!url)
                error('URL is required.', 'open');
            else
                bridge.executeNativeCall('open', ['url', url]);
        },
        close: function () {
            if (state === 'hidden')
                error('Ad cannot be closed when it is already hidden.', 'close');
            else
                bridge.executeNativeCall('close');
        },
        // The ad's close flag always travels with the expansion, so the SDK draws its close
        // button unless the ad said it draws its own; the size only when the ad set one.
        expand: function (url) {
            if (state !== 'default') {
                error('Ad can only be expanded from the default state.', 'expand');
                return;
            }
            var sized = expandSizeSet && expandProperties.width >= 0 && expandProperties.height >= 0;
            bridge.executeNativeCall('expand', [
                'shouldUseCustomClose', expandProperties.useCustomClose ? 'true' : 'false',
                'w', sized ? expandProperties.width : null, 'h', sized ? expandProperties.height : null,
                'isModal', 'true', 'url', url || null
            ]);
        },
        useCustomClose: function (flag) {
            expandProperties.useCustomClose = !!flag;
        },
        getExpandProperties: function () {
            return kit.copy(expandProperties);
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
        },
        // Sent only with a width and a height; the native side checks the state and the limits.
        resize: function () {
            var p = resizeProperties;
            if (!p.width || !p.height) {
                error('Resize properties must be set before calling resize.', 'resize');
                return;
            }
            bridge.executeNativeCall('mraidresize', [
                'width', p.width, 'height', p.height, 'customClosePos', p.customClosePosition,
                'offsetX', p.offsetX, 'offsetY', p.offsetY, 'allowOffscreen', p.allowOffscreen ? 'true' : 'false'
            ]);
        },
        getResizeProperties: function () {
            return kit.copy(resizeProperties);
        },
        setResizeProperties: function (properties) {
            resizeProperties = kit.copy(properties || {});
        },
        getOrientationProperties: function () {
            return kit.copy(orientationProperties);
        },
        setOrientationProperties: function (properties) {
            orientationProperties = kit.copy(properties || {});
            bridge.executeNativeCall('changeOrientation', [
                'allowOrientationChange', orientationProperties.allowOrientationChange === false ? 'false' : 'true',
                'forceOrientation', orientationProperties.forceOrientation || 'none'
            ]);
        },
        getCurrentPosition: function () {
            return kit.copy(currentPosition);
        },
        getDefaultPosition: function () {
            return kit.copy(defaultPosition);
        },
        getMaxSize: function () {
            return kit.copy(maxSize);
        },
        getScreenSize: function () {
            return kit.copy(screenSize);
        },
        supports: function (feature) {
            return features[feature] === true;
        },
        createCalendarEvent: function (event) {
            bridge.executeNativeCall('calendar', ['eventData', JSON.stringify(event)]);
        },
        playVideo: function (url) {
            bridge.executeNativeCall('playVideo', ['url', url]);
        },
        storePicture: function (uri) {
            bridge.executeNativeCall('storePicture', ['uri', uri]);
        },

        // What the native side calls.
        setSupportsFeature: function (feature, value) {
            features[feature] = isTrue(value);
        },
        setScreenSize: function (value) {
            screenSize = size2(value);
        },
        setMraidMaxSize: function (value) {
            maxSize = size2(value);
        },
        setCurrentPosition: function (r) {
            currentPosition = rect(r);
        },
        setMraidDefaultPosition: function (r) {
            defaultPosition = rect(r);
        },
        sendChangeSizeEvent: function (width, height) {
            size = { width: width, height: height };
            listeners.broadcast('sizeChange', width, height);
        }
    };
})();
