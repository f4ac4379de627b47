#include "platform/webkit/detail/InterfaceObjects.h"

#include "platform/foundation/Format.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <string>

namespace WebKit {

void InterfaceObjects::install()
{
    duk_context* c = m_bindings.heap().context();
    struct Constant {
        const char* name;
        int value;
    };
    static constexpr Constant NodeConstants[] = {
        {"ELEMENT_NODE", 1},
        {"ATTRIBUTE_NODE", 2},
        {"TEXT_NODE", 3},
        {"CDATA_SECTION_NODE", 4},
        {"PROCESSING_INSTRUCTION_NODE", 7},
        {"COMMENT_NODE", 8},
        {"DOCUMENT_NODE", 9},
        {"DOCUMENT_TYPE_NODE", 10},
        {"DOCUMENT_FRAGMENT_NODE", 11},
        {"DOCUMENT_POSITION_DISCONNECTED", Node::Disconnected},
        {"DOCUMENT_POSITION_PRECEDING", Node::Preceding},
        {"DOCUMENT_POSITION_FOLLOWING", Node::Following},
        {"DOCUMENT_POSITION_CONTAINS", Node::Contains},
        {"DOCUMENT_POSITION_CONTAINED_BY", Node::ContainedBy},
        {"DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC", Node::ImplementationSpecific},
    };
    duk_push_heapptr(c, m_bindings.nodePrototype());
    for (const Constant& constant : NodeConstants) {
        duk_push_int(c, constant.value);
        duk_put_prop_string(c, -2, constant.name);
    }
    duk_pop(c);
    struct Interface {
        const char* name;
        void* prototype;
    };
    duk_push_global_object(c);
    for (Interface interface :
         {Interface{"Node", m_bindings.nodePrototype()}, Interface{"Element", m_bindings.elementPrototype()},
          Interface{"HTMLElement", m_bindings.elementPrototype()},
          Interface{"Document", m_bindings.documentPrototype()},
          Interface{"HTMLDocument", m_bindings.documentPrototype()},
          Interface{"CharacterData", m_bindings.characterDataPrototype()},
          Interface{"Text", m_bindings.characterDataPrototype()},
          Interface{"Comment", m_bindings.characterDataPrototype()}}) {
        std::string name = interface.name;
        m_bindings.heap().pushFunction(
            [name](duk_context* c) -> duk_ret_t {
                throw DomError(
                    "TypeError",
                    Foundation::format("Failed to construct '%s': Illegal constructor", name.c_str()));
                return 0;
            },
            0);
        duk_push_heapptr(c, interface.prototype);
        duk_put_prop_string(c, -2, "prototype");
        if (interface.prototype == m_bindings.nodePrototype())
            for (const Constant& constant : NodeConstants) {
                duk_push_int(c, constant.value);
                duk_put_prop_string(c, -2, constant.name);
            }
        duk_put_prop_string(c, -2, interface.name);
    }
    duk_pop(c);
}

} // namespace WebKit
