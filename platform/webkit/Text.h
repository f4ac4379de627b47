// Character data in a document: a text node or a comment.
#pragma once

#include "platform/webkit/Node.h"

namespace WebKit {

class Text : public Node {
public:
    Text(Document* document, std::string data, bool comment = false);

    std::string nodeName() const override { return type() == Type::Comment ? "#comment" : "#text"; }
    const std::string& data() const { return m_data; }
    void setData(std::string data);

    std::string textContent() const override { return type() == Type::Comment ? std::string() : m_data; }
    void setTextContent(std::string_view text) override { setData(std::string(text)); }

protected:
    std::shared_ptr<Node> cloneSelf() const override
    {
        return std::make_shared<Text>(document(), m_data, type() == Type::Comment);
    }

private:
    void recount();

    std::string m_data;
};

} // namespace WebKit
