// A parentless holder of nodes: inserting it moves its children into its place (innerHTML
// and document.write build their nodes in one).
#pragma once

#include "platform/webkit/Node.h"

namespace WebKit {

class DocumentFragment : public Node {
public:
    explicit DocumentFragment(Document* document) : Node(Type::Fragment, document) {}
    std::string nodeName() const override { return "#document-fragment"; }

protected:
    std::shared_ptr<Node> cloneSelf() const override
    {
        return std::make_shared<DocumentFragment>(document());
    }
};

} // namespace WebKit
