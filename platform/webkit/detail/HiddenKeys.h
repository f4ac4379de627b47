// The hidden properties the page's script bindings keep on the objects they make, each by the
// key it is kept under (a hidden symbol: script can neither read nor list it), in one place so that
// no two uses meet under one key.
#pragma once

#include "duktape.h"

namespace WebKit::HiddenKeys {

// On a wrapper: the node it stands for.
inline constexpr const char* Node = DUK_HIDDEN_SYMBOL("node");
// On the object behind a wrapper that is a proxy (a form's): the proxy, which script sees.
inline constexpr const char* WrapperProxy = DUK_HIDDEN_SYMBOL("wrapperProxy");
// On a native function past the numbers a magic holds: what it runs.
inline constexpr const char* Native = DUK_HIDDEN_SYMBOL("native");
// On an element's wrapper: its style object.
inline constexpr const char* Style = DUK_HIDDEN_SYMBOL("style");
// On a style object: its element's wrapper.
inline constexpr const char* StyleOwner = DUK_HIDDEN_SYMBOL("owner");
// On an event target: its listeners by type.
inline constexpr const char* Listeners = DUK_HIDDEN_SYMBOL("listeners");
// On an event: propagation stopped.
inline constexpr const char* Stop = DUK_HIDDEN_SYMBOL("stop");
// On an event: immediate propagation stopped.
inline constexpr const char* StopNow = DUK_HIDDEN_SYMBOL("stopNow");
// On an event target: its on… handlers.
inline constexpr const char* Handlers = DUK_HIDDEN_SYMBOL("handlers");
// On a live view's holder (classList, dataset, attributes): its element's wrapper.
inline constexpr const char* ViewOwner = DUK_HIDDEN_SYMBOL("viewOwner");
// On a live collection's holder: its kind (LiveCollections::Kind).
inline constexpr const char* CollectionKind = DUK_HIDDEN_SYMBOL("collectionKind");
// On a document's wrapper: its collections (images, links, forms, scripts).
inline constexpr const char* Images = DUK_HIDDEN_SYMBOL("images");
inline constexpr const char* Links = DUK_HIDDEN_SYMBOL("links");
inline constexpr const char* Forms = DUK_HIDDEN_SYMBOL("forms");
inline constexpr const char* Scripts = DUK_HIDDEN_SYMBOL("scripts");
// On a form's or a fieldset's wrapper: its elements.
inline constexpr const char* Elements = DUK_HIDDEN_SYMBOL("elements");
// On an Attr: its element's wrapper.
inline constexpr const char* AttrOwner = DUK_HIDDEN_SYMBOL("attrOwner");
// On an Attr: its name.
inline constexpr const char* AttrName = DUK_HIDDEN_SYMBOL("attrName");
// On an element's wrapper: its classList.
inline constexpr const char* ClassList = DUK_HIDDEN_SYMBOL("classList");
// On an element's wrapper: its dataset.
inline constexpr const char* Dataset = DUK_HIDDEN_SYMBOL("dataset");
// On an element's wrapper: its attributes.
inline constexpr const char* Attributes = DUK_HIDDEN_SYMBOL("attributes");
// On a MediaQueryList: its query text.
inline constexpr const char* MediaText = DUK_HIDDEN_SYMBOL("media");
// On a MediaQueryList: whether it matched when last told.
inline constexpr const char* MediaMatched = DUK_HIDDEN_SYMBOL("matched");
// On a MediaQueryList: its listeners.
inline constexpr const char* MediaListeners = DUK_HIDDEN_SYMBOL("mediaListeners");
// On a MediaQueryList: its onchange.
inline constexpr const char* MediaOnChange = DUK_HIDDEN_SYMBOL("onchange");
// On a MediaQueryList: kept with the page.
inline constexpr const char* MediaKept = DUK_HIDDEN_SYMBOL("kept");
// On a Range: its start node's wrapper.
inline constexpr const char* RangeStart = DUK_HIDDEN_SYMBOL("start");
// On a Range: its start offset.
inline constexpr const char* RangeStartOffset = DUK_HIDDEN_SYMBOL("startOffset");
// On a Range: its end node's wrapper.
inline constexpr const char* RangeEnd = DUK_HIDDEN_SYMBOL("end");
// On a Range: its end offset.
inline constexpr const char* RangeEndOffset = DUK_HIDDEN_SYMBOL("endOffset");
// On a window proxy: its page.
inline constexpr const char* WindowPage = DUK_HIDDEN_SYMBOL("windowPage");
// On a window proxy: its window object.
inline constexpr const char* WindowObject = DUK_HIDDEN_SYMBOL("windowObject");
// On another origin's window: its page.
inline constexpr const char* ForeignWindowPage = DUK_HIDDEN_SYMBOL("foreignPage");
// On another origin's window: how many frames up.
inline constexpr const char* ForeignWindowLevels = DUK_HIDDEN_SYMBOL("foreignLevels");
// On another origin's window: its location.
inline constexpr const char* ForeignWindowLocation = DUK_HIDDEN_SYMBOL("foreignLocation");
// On an XMLHttpRequest: its request's id.
inline constexpr const char* RequestId = DUK_HIDDEN_SYMBOL("request");
// On an XMLHttpRequest: its response text.
inline constexpr const char* ResponseText = DUK_HIDDEN_SYMBOL("responseText");
// On an XMLHttpRequest: its response parsed as JSON.
inline constexpr const char* ResponseJson = DUK_HIDDEN_SYMBOL("responseJson");
// On a canvas's wrapper: its context.
inline constexpr const char* CanvasContext = DUK_HIDDEN_SYMBOL("canvasContext");
// On a context: its canvas's wrapper.
inline constexpr const char* CanvasOwner = DUK_HIDDEN_SYMBOL("canvasOwner");
// On a context: its fill style's object.
inline constexpr const char* CanvasFill = DUK_HIDDEN_SYMBOL("canvasFill");
// On a context: its stroke style's object.
inline constexpr const char* CanvasStroke = DUK_HIDDEN_SYMBOL("canvasStroke");
// On a context: its saved states' style objects.
inline constexpr const char* CanvasSavedStyles = DUK_HIDDEN_SYMBOL("canvasSavedStyles");
// On a gradient's or pattern's object: its paint.
inline constexpr const char* CanvasPaint = DUK_HIDDEN_SYMBOL("canvasPaint");

} // namespace WebKit::HiddenKeys
