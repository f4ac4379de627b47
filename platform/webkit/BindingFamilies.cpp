#include "platform/webkit/detail/BindingFamilies.h"

#include "platform/webkit/detail/AnimationFrames.h"
#include "platform/webkit/detail/AttributeBindings.h"
#include "platform/webkit/detail/Base64Bindings.h"
#include "platform/webkit/detail/CanvasElements.h"
#include "platform/webkit/detail/ClassListBindings.h"
#include "platform/webkit/detail/DatasetBindings.h"
#include "platform/webkit/detail/DocumentCollections.h"
#include "platform/webkit/detail/EventConstructors.h"
#include "platform/webkit/detail/FocusBindings.h"
#include "platform/webkit/detail/FormBindings.h"
#include "platform/webkit/detail/FormCollections.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/HandlerBindings.h"
#include "platform/webkit/detail/InterfaceObjects.h"
#include "platform/webkit/detail/LinkBindings.h"
#include "platform/webkit/detail/MediaElements.h"
#include "platform/webkit/detail/MediaQueries.h"
#include "platform/webkit/detail/PageHistory.h"
#include "platform/webkit/detail/PageVisibility.h"
#include "platform/webkit/detail/ParserBindings.h"
#include "platform/webkit/detail/RangeBindings.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScrollBindings.h"
#include "platform/webkit/detail/StorageBindings.h"
#include "platform/webkit/detail/SvgBindings.h"
#include "platform/webkit/detail/TreeBindings.h"
#include "platform/webkit/detail/ViewBindings.h"
#include "platform/webkit/detail/XmlHttpRequestBindings.h"

#include <type_traits>

namespace WebKit::detail {

namespace {

using Prototype = ScriptBindings::Prototype;

constexpr uint32_t on(std::initializer_list<Prototype> prototypes)
{
    uint32_t bits = 0;
    for (Prototype prototype : prototypes)
        bits |= uint32_t(1) << unsigned(prototype);
    return bits;
}

template <class Family> std::unique_ptr<BindingFamily> make(ScriptBindings& bindings, FrameCalls& frame)
{
    if constexpr (std::is_constructible_v<Family, ScriptBindings&, FrameCalls&>)
        return std::make_unique<Family>(bindings, frame);
    else
        return std::make_unique<Family>(bindings);
}

template <class Family>
constexpr BindingFamilyRow row(const char* windowNames, uint32_t prototypes,
                               void (*defineOnWindow)(ScriptBindings&) = nullptr)
{
    return {&typeid(Family), windowNames, prototypes, &make<Family>, defineOnWindow};
}

// A new family goes where its properties should enumerate among the others': at the end, unless
// it adds to what another family defines.
const BindingFamilyRow Rows[] = {
    row<ScrollBindings>("scrollTo scroll scrollBy scrollX pageXOffset scrollY pageYOffset", 0),
    row<Base64Bindings>("atob btoa", 0),
    row<AnimationFrames>("requestAnimationFrame webkitRequestAnimationFrame cancelAnimationFrame "
                         "webkitCancelAnimationFrame webkitCancelRequestAnimationFrame performance",
                         0),
    row<PageVisibility>("", on({Prototype::Document})),
    row<MediaQueries>("matchMedia", 0),
    row<PageHistory>("history", 0),
    row<MediaElements>("", on({Prototype::Media})),
    row<TreeBindings>(
        "", on({Prototype::Node, Prototype::Element, Prototype::CharacterData, Prototype::Document})),
    row<InterfaceObjects>("Node Element HTMLElement Document HTMLDocument CharacterData Text Comment",
                          on({Prototype::Node})),
    row<ClassListBindings>("", on({Prototype::Element})),
    row<DatasetBindings>("", on({Prototype::Element})),
    row<AttributeBindings>("", on({Prototype::Element})),
    row<FocusBindings>("focus blur", on({Prototype::Element, Prototype::Document})),
    row<HandlerBindings>("", on({Prototype::Node, Prototype::Document}), &HandlerBindings::defineOnWindow),
    row<RangeBindings>("Range", on({Prototype::Document})),
    row<ParserBindings>("DOMParser", 0),
    row<ViewBindings>("", on({Prototype::Element, Prototype::Document})),
    row<FormBindings>("", on({Prototype::Element})),
    row<XmlHttpRequestBindings>("-XMLHttpRequest", 0),
    row<StorageBindings>("-Storage localStorage sessionStorage", 0),
    row<CanvasElements>("HTMLCanvasElement CanvasRenderingContext2D ImageData", on({Prototype::Canvas})),
    row<LinkBindings>("", on({Prototype::Link})),
    row<DocumentCollections>("-HTMLCollection", on({Prototype::Document})),
    row<FormCollections>("-HTMLFormControlsCollection -RadioNodeList",
                         on({Prototype::Form, Prototype::FieldSet})),
    row<EventConstructors>("-UIEvent -MouseEvent -KeyboardEvent -FocusEvent -TouchEvent -CustomEvent -Touch",
                           0),
    row<SvgBindings>("", on({Prototype::Svg})),
};

} // namespace

std::span<const BindingFamilyRow> bindingFamilyRows()
{
    return Rows;
}

} // namespace WebKit::detail
