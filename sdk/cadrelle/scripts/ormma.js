// The ORMMA 1.1 interface for ads (window.ormma), on the ORMMA view bridge. Its state lives in
// the page: the native side moves it through the bridge's change events, which name the
// features this client supports; a call that needs a feature the client lacks only answers
// the "error" event.
(function () {
    var kit = window.cdScriptKit;
    var bridge = window.ormmaview;
    var EVENTS = ['ready', 'assetReady', 'assetRemoved', 'assetRetired', 'error', 'info', 'headingChange',
                  'keyboardChange', 'locationChange', 'networkChange', 'orientationChange', 'response',
                  'screenChange', 'shake', 'sizeChange', 'stateChange', 'tiltChange', 'viewableChange'];
    var FEATURES = ['level-1', 'level-2', 'level-3', 'screen', 'orientation', 'heading', 'location', 'shake',
                    'tilt', 'network', 'sms', 'phone', 'email', 'calendar', 'camera', 'audio', 'video', 'map'];
    var NOT_SUPPORTED = 'Method not supported by this client.';

    var state = 'unknown';
    var viewable = false;
    var network = 'unknown';
    var orientation = -1;
    var size = { width: 0, height: 0 };
    var maxSize = { width: 0, height: 0 };
    var screenSize = { width: 0, height: 0 };
    var defaultPosition = { x: 0, y: 0, width: 0, height: 0 };
    var expandProperties = {
        useBackground: false, backgroundColor: '#ffffff', backgroundOpacity: 1.0, isModal: true,
        lockOrientation: false, useCustomClose: false
    };
    var resizeProperties = { transition: 'default' };
    var shakeProperties = { interval: 0, intensity: 0 };
    var features = {};
    var assets = {};
    var listeners = new kit.Listeners();
    var readyTimer = null;

    function error(message, action) {
        listeners.broadcast('error', message, action);
    }

    // Whether the client supports `feature`; when not, the "error" event tells `action`.
    function needs(feature, action) {
        if (features[feature])
            return true;
        error(NOT_SUPPORTED, action);
        return false;
    }

    function isNumber(value) {
        return typeof value === 'number' && !isNaN(value);
    }

    function setState(value) {
        state = value;
        listeners.broadcast('stateChange', state);
    }

    // Runs once, 20 ms after the native side first set the state: the ad is ready. A state the
    // native side set (the expanded copy starts "expanded") is kept; a page still starting
    // becomes "default".
    function readyRoutine() {
        clearInterval(readyTimer);
        setState(state === 'unknown' || state === 'loading' ? 'default' : state);
        listeners.broadcast('ready');
        if (typeof window.ORMMAReady === 'function')
            window.ORMMAReady();
    }

    var apply = {
        state: function (value) {
            if (state === 'unknown' && readyTimer === null)
                readyTimer = setInterval(readyRoutine, 20);
            setState(value);
        },
        viewable: function (value) {
            viewable = value === true || value === 'true';
        },
        network: function (value) {
            network = value;
            listeners.broadcast('networkChange', value !== 'offline' && value !== 'unknown', value);
        },
        size: function (value) {
            size = { width: value.width, height: value.height };
            listeners.broadcast('sizeChange', size.width, size.height);
        },
        maxSize: function (value) {
            maxSize = { width: value.width, height: value.height };
        },
        screenSize: function (value) {
            screenSize = { width: value.width, height: value.height };
            listeners.broadcast('screenChange', screenSize.width, screenSize.height);
        },
        defaultPosition: function (value) {
            defaultPosition = { x: value.x, y: value.y, width: value.width, height: value.height };
        },
        orientation: function (value) {
            orientation = value;
            listeners.broadcast('orientationChange', orientation);
        },
        supports: function (list) {
            features = {};
            for (var i = 0; i < FEATURES.length; i++)
                features[FEATURES[i]] = false;
            for (var j = 0; list && j < list.length; j++) {
                if (kit.has(features, list[j]))
                    features[list[j]] = true;
            }
        }
    };

    bridge.addEventListener('change', function (properties) {
        kit.applyEach(properties, apply);
    });
    bridge.addEventListener('error', error);

    function isWebURL(url) {
        return /^https?:\/\//i.test(String(url));
    }

    window.ormma = {
        getVersion: function () {
            return '1.1.0';
        },
        addEventListener: function (event, listener) {
            if (EVENTS.indexOf(event) >= 0)
                listeners.add(event, listener);
        },
        removeEventListener: function (event, listener) {
            listeners.remove(event, listener);
        },
        supports: function (feature) {
            return features[feature] === true;
        },
        getState: function () {
            return state;
        },
        isViewable: function () {
            return true;
        },
        // The page's address is the ad request's: banner and rectangle requests name "BannerOnly".
        getPlacementType: function () {
            return String(window.location.href).indexOf('BannerOnly') >= 0 ? 'inline' : 'interstitial';
        },
        getSize: function () {
            return kit.copy(size);
        },
        getMaxSize: function () {
            return kit.copy(maxSize);
        },
        getDefaultPosition: function () {
            return kit.copy(defaultPosition);
        },
        getScreenSize: function () {
            needs('screen', 'getScreenSize');
            return kit.copy(screenSize);
        },
        getOrientation: function () {
            needs('orientation', 'getOrientation');
            return orientation;
        },
        getNetwork: function () {
            needs('network', 'getNetwork');
            return network;
        },
        getHeading: function () {
            needs('heading', 'getHeading');
            return -1;
        },
        getLocation: function () {
            needs('location', 'getLocation');
            return null;
        },
        getTilt: function () {
            needs('tilt', 'getTilt');
            return { x: 0, y: 0, z: 0 };
        },
        getShakeProperties: function () {
            needs('shake', 'getShakeProperties');
            return kit.copy(shakeProperties);
        },
        setShakeProperties: function (properties) {
            if (needs('shake', 'setShakeProperties'))
                shakeProperties = kit.copy(properties || {});
        },
        getExpandProperties: function () {
            return kit.copy(expandProperties);
        },
        setExpandProperties: function (properties) {
            for (var key in properties) {
                if (kit.has(expandProperties, key))
                    expandProperties[key] = properties[key];
            }
        },
        getResizeProperties: function () {
            return kit.copy(resizeProperties);
        },
        setResizeProperties: function (properties) {
            resizeProperties = kit.copy(properties || {});
        },

        close: function () {
            bridge.close();
        },
        // Without dimensions the ad takes the maximum size from the top left corner.
        expand: function (dimensions, url) {
            var d = dimensions || { x: 0, y: 0, width: maxSize.width, height: maxSize.height };
            if (!isNumber(d.x) || !isNumber(d.y) || !isNumber(d.width) || !isNumber(d.height) ||
                d.x < 0 || d.y < 0 || d.width < 0 || d.height < 0) {
                error('Expand dimensions must be numeric values of at least 0.', 'expand');
                return;
            }
            bridge.expand(d, url, expandProperties);
        },
        resize: function (width, height) {
            if (!isNumber(width) || !isNumber(height) || width < 0 || height < 0 || width > maxSize.width ||
                height > maxSize.height) {
                error('Requested size must be numeric values between 0 and maxSize.', 'resize');
                return;
            }
            if (width === size.width && height === size.height) {
                error('Requested size equals current size.', 'resize');
                return;
            }
            bridge.resize(width, height);
        },
        hide: function () {
            if (state === 'hidden') {
                error('Ad is currently hidden.', 'hide');
                return;
            }
            bridge.hide();
        },
        show: function () {
            if (state !== 'hidden') {
                error('Ad is currently visible.', 'show');
                return;
            }
            bridge.show();
        },
        open: function (url) {
            bridge.open(url);
        },
        openMap: function (poi, fullscreen) {
            if (needs('map', 'openMap'))
                bridge.openMap(poi, fullscreen);
        },
        playAudio: function (url, properties) {
            if (needs('audio', 'playAudio'))
                bridge.playAudio(url, properties);
        },
        playVideo: function (url, properties) {
            if (needs('video', 'playVideo'))
                bridge.playVideo(url, properties);
        },
        makeCall: function (number) {
            if (needs('phone', 'makeCall'))
                bridge.phone(number);
        },
        sendMail: function (to, subject, body) {
            if (needs('email', 'sendMail'))
                bridge.email(to, subject, body, false);
        },
        sendSMS: function (to, body) {
            if (needs('sms', 'sendSMS'))
                bridge.sms(to, body);
        },
        // The date goes as "yyyy-MM-ddTHH:mm:ssZ" when it is a Date, as given otherwise.
        createEvent: function (date, title, body) {
            if (!needs('calendar', 'createEvent'))
                return;
            var when = date instanceof Date ? date.toISOString().replace(/\.\d+Z$/, 'Z') : date;
            bridge.calendar(when, title, body);
        },
        request: function (uri, display) {
            if (needs('level-3', 'request'))
                bridge.request(uri, display);
        },
        // Without native assets, a web address is an asset at once and a device one is refused.
        addAsset: function (url, alias) {
            if (features['level-3']) {
                bridge.addAsset(url, alias);
                return;
            }
            if (!isWebURL(url)) {
                error('Native device assets not supported by this client.', 'addAsset');
                return;
            }
            assets[alias] = url;
            listeners.broadcast('assetReady', alias);
        },
        addAssets: function (list) {
            for (var alias in list) {
                if (kit.has(list, alias))
                    this.addAsset(list[alias], alias);
            }
        },
        getAssetURL: function (alias) {
            return kit.has(assets, alias) ? assets[alias] : null;
        },
        removeAsset: function (alias) {
            if (features['level-3']) {
                bridge.removeAsset(alias);
                return;
            }
            if (kit.has(assets, alias)) {
                delete assets[alias];
                listeners.broadcast('assetRemoved', alias);
            }
        },
        removeAllAssets: function () {
            for (var alias in assets) {
                if (kit.has(assets, alias))
                    this.removeAsset(alias);
            }
        },
        getCacheRemaining: function () {
            return 0;
        }
    };
})();
