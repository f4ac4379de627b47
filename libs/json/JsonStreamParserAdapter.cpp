#include "libs/json/JsonStreamParserAdapter.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

using Foundation::Value;

namespace {

// The most members an object's list is made for before they are counted, so that no nest of
// objects after a huge one takes its size.
constexpr size_t kMaxMemberGuess = 64;

} // namespace

JsonStreamParserAdapter::JsonStreamParserAdapter()
{
    m_elements.reserve(32);
    m_stack.reserve(32);
}

void JsonStreamParserAdapter::open(ContainerType type)
{
    if (++m_depth <= m_levelsToSkip)
        return;
    if (m_currentType == ContainerType::Object && m_stack.back().key == KeyState::Held) {
        // The key waits in the list while its value is built.
        m_members->emplace_back().first = std::move(m_pendingKey);
        m_stack.back().key = KeyState::InList;
    }
    if (type == ContainerType::Array) {
        m_stack.push_back({type, m_elements.size(), KeyState::None});
    } else {
        size_t level = m_openObjects++;
        if (level == m_memberLists.size()) {
            m_memberLists.emplace_back();
            m_memberGuesses.push_back(0);
        }
        m_members = &m_memberLists[level];
        m_members->reserve(std::min(m_memberGuesses[level], kMaxMemberGuess));
        m_stack.push_back({type, level, KeyState::None});
    }
    m_currentType = type;
}

void JsonStreamParserAdapter::close(JsonStreamParser& parser)
{
    if (m_depth-- <= m_levelsToSkip)
        return;
    const OpenContainer& container = m_stack.back();
    Value finished;
    if (container.type == ContainerType::Array) {
        auto first = m_elements.begin() + std::ptrdiff_t(container.first);
        finished =
            Foundation::Array(std::make_move_iterator(first), std::make_move_iterator(m_elements.end()));
        m_elements.erase(first, m_elements.end());
    } else {
        Members& members = m_memberLists[container.first];
        m_memberGuesses[container.first] = members.size();
        // The list leaves empty either way, so the next object at this level is made at its
        // guess.
        if (members.size() == members.capacity()) {
            finished = Foundation::Dictionary(std::move(members));
        } else {
            finished = Foundation::Dictionary(
                Members(std::make_move_iterator(members.begin()), std::make_move_iterator(members.end())));
            Members().swap(members);
        }
    }
    pop();
    parserFound(parser, std::move(finished));
}

void JsonStreamParserAdapter::pop()
{
    if (m_stack.back().type == ContainerType::Object) {
        // Members left behind when the object is dropped rather than closed go with it.
        m_memberLists[m_stack.back().first].clear();
        --m_openObjects;
    }
    m_stack.pop_back();
    m_currentType = m_stack.empty() ? ContainerType::None : m_stack.back().type;
    if (m_currentType == ContainerType::Object)
        m_members = &m_memberLists[m_stack.back().first];
}

void JsonStreamParserAdapter::deliver(JsonStreamParser& parser, Value&& value)
{
    if (auto delegate = m_delegate.lock()) {
        if (value.isArray())
            delegate->parserFoundArray(parser, std::move(value));
        else
            delegate->parserFoundObject(parser, std::move(value));
    }
}

void JsonStreamParserAdapter::keyMissing()
{
    Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                 "Object value arrived without a pending key");
}
