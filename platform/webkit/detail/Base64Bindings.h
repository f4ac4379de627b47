// atob and btoa in the page's script bindings: Base64 of "binary strings" (each character one
// byte), decoded forgivingly as browsers do (blanks ignored, the padding optional) and refused with
// an InvalidCharacterError for what no encoder writes or a character past U+00FF.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

namespace WebKit {

class ScriptBindings;

class Base64Bindings final : public BindingFamily {
public:
    explicit Base64Bindings(ScriptBindings& bindings) : m_bindings(bindings) {}
    void install() override;

private:
    ScriptBindings& m_bindings;
};

} // namespace WebKit
