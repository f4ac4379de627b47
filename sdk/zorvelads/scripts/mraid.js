// The MRAID 1.0 object of the vendor's ad pages. mraidCtor(adapter, properties) makes the object
// the ad view installs as window.mraid, on the bridge adapter (zorvelBridgeCtor); `properties`
// holds the placement type ("inline" or "interstitial"), the expand size (width, height),
// isModal and the address of the default close button's image (closeButtonImage).
//
// The state lives in the page: it starts "loading", and the ad view moves it with stateChange()
// ("default", "expanded", "hidden"); what the ad asks of the ad view goes through the adapter as
// bridge calls: "expand" (width, height, url), "adWillClose", "collapse", "open" (url) and
// "eventListenerAdded". The ad view calls disable() when the page did not load an MRAID script
// of its own: the object then does nothing and answers empty texts.
function mraidCtor(adapter, properties) {
    properties = properties || {};
    var document = window.document;
    var STATES = ['loading', 'default', 'expanded', 'hidden'];
    var EVENTS = ['ready', 'error', 'stateChange', 'viewableChange', 'orientationChange', 'info', 'assetReady',
                  'assetRemoved', 'assetRetired'];
    var CLOSE_ID = 'zorvel-mraid-default-close';

    var state = 'loading';
    var enabled = true;
    var placementType = String(properties.placementType || 'inline');
    var closeImage = String(properties.closeButtonImage || '/adSpaceStyles/images/bttn-close-bw.png');
    var expandProperties = {
        width: Number(properties.width) || 0,
        height: Number(properties.height) || 0,
        useCustomClose: false,
        isModal: properties.isModal === true
    };
    // Listeners by event: functions, or names of global functions looked up when the event comes.
    var listeners = {};
    var closeHandlerInstalled = false;

    function has(list, item) {
        for (var i = 0; i < list.length; i++) {
            if (list[i] === item)
                return true;
        }
        return false;
    }

    function log(message) {
        if (window.console && typeof window.console.log === 'function')
            window.console.log('mraid: ' + message);
    }

    // Tells the listeners of `event`, with the arguments that follow it. A listener that throws
    // does not keep the others from hearing.
    function broadcast(event) {
        var args = Array.prototype.slice.call(arguments, 1);
        var list = (listeners[event] || []).slice(0);
        for (var i = 0; i < list.length; i++) {
            var listener = typeof list[i] === 'string' ? window[list[i]] : list[i];
            if (typeof listener !== 'function')
                continue;
            try {
                listener.apply(null, args);
            } catch (e) {
            }
        }
    }

    function closeButtonShown() {
        return enabled && !expandProperties.useCustomClose && (placementType === 'interstitial' || state === 'expanded');
    }

    function updateCloseButton() {
        var button = document.getElementById(CLOSE_ID);
        if (closeButtonShown() && !button && document.body) {
            button = document.createElement('img');
            button.setAttribute('id', CLOSE_ID);
            button.setAttribute('src', closeImage);
            button.setAttribute('style',
                                'position: absolute; top: 10px; right: 10px; width: 50px; height: 50px; z-index: 10000;');
            document.body.appendChild(button);
        } else if (!closeButtonShown() && button && button.parentNode) {
            button.parentNode.removeChild(button);
        }
    }

    // A click on the default close button closes the ad.
    function installCloseHandler() {
        if (closeHandlerInstalled || !document.body)
            return;
        closeHandlerInstalled = true;
        document.body.addEventListener('click', function (event) {
            if (!event.target || event.target.id !== CLOSE_ID)
                return;
            if (window.mraid && typeof window.mraid.close === 'function')
                window.mraid.close();
            else
                adapter.executeCall('adWillClose');
        });
    }

    var mraid = {
        getVersion: function () {
            return enabled ? '1.0' : '';
        },
        getState: function () {
            return enabled ? state : '';
        },
        getPlacementType: function () {
            return placementType;
        },
        isViewable: function () {
            return enabled && state !== 'hidden';
        },
        addEventListener: function (event, listener) {
            if (!enabled)
                return;
            if (!has(EVENTS, event)) {
                broadcast('error', 'Unknown MRAID event: ' + event, 'addEventListener');
            } else if (typeof listener === 'function' || typeof listener === 'string') {
                (listeners[event] = listeners[event] || []).push(listener);
            } else {
                broadcast('error', 'An MRAID listener must be a function or its name', 'addEventListener');
            }
            adapter.executeCall('eventListenerAdded');
        },
        // Without a listener, every listener of the event goes.
        removeEventListener: function (event, listener) {
            if (!enabled || !listeners[event])
                return;
            if (listener === undefined) {
                delete listeners[event];
                return;
            }
            var list = listeners[event];
            for (var i = list.length - 1; i >= 0; i--) {
                if (list[i] === listener)
                    list.splice(i, 1);
            }
        },
        getExpandProperties: function () {
            if (!enabled)
                return {};
            return {
                width: expandProperties.width,
                height: expandProperties.height,
                useCustomClose: expandProperties.useCustomClose,
                isModal: expandProperties.isModal
            };
        },
        // isModal is the ad view's to say; the rest is taken where it is of the right kind.
        setExpandProperties: function (values) {
            if (!enabled || !values)
                return;
            if (typeof values.width === 'number' && !isNaN(values.width))
                expandProperties.width = values.width;
            if (typeof values.height === 'number' && !isNaN(values.height))
                expandProperties.height = values.height;
            if (typeof values.useCustomClose === 'boolean') {
                expandProperties.useCustomClose = values.useCustomClose;
                updateCloseButton();
            }
        },
        useCustomClose: function (custom) {
            if (!enabled)
                return;
            expandProperties.useCustomClose = custom === true;
            updateCloseButton();
        },
        expand: function (url) {
            if (!enabled)
                return;
            if (state !== 'default') {
                log('expand is refused in the state ' + state);
                return;
            }
            adapter.executeCall('expand', 'width', expandProperties.width, 'height', expandProperties.height, 'url', url);
            mraid.stateChange('expanded');
        },
        close: function () {
            if (!enabled)
                return;
            if (state === 'default') {
                mraid.stateChange('hidden');
                adapter.executeCall('adWillClose');
            } else if (state === 'expanded') {
                mraid.stateChange('default');
                adapter.executeCall('collapse');
            } else {
                log('close is ignored in the state ' + state);
            }
        },
        open: function (url) {
            if (enabled)
                adapter.executeCall('open', 'url', url);
        },
        // The ad view's report of the state (and the object's own moves).
        stateChange: function (newState) {
            if (!enabled || newState === state || !has(STATES, newState))
                return;
            var previous = state;
            broadcast('info', 'State changes from ' + previous + ' to ' + newState);
            state = newState;
            if (previous === 'loading')
                installCloseHandler();
            updateCloseButton();
            if (previous === 'loading' && newState === 'default')
                broadcast('ready');
            if (previous === 'hidden' || newState === 'hidden')
                broadcast('viewableChange', newState !== 'hidden');
            broadcast('stateChange', newState);
        },
        disable: function () {
            enabled = false;
            listeners = {};
            updateCloseButton();
        }
    };
    return mraid;
}
