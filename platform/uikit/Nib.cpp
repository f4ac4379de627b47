#include "platform/uikit/Nib.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/NibLoader.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "platform/uikit/detail/NibDocument.h"

#include <map>
#include <mutex>

namespace UIKit {

using detail::NibDocument;
using detail::NibObject;
using detail::NibOutlet;
using detail::NibReference;

namespace {

// The key of the nib name each object a nib makes carries.
const char s_nibNameKey = 0;

// Parsed nibs by bundle folder and name.
struct NibCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const NibDocument>, std::less<>> documents;
};

NibCache& nibCache()
{
    static Foundation::NoDestructor<NibCache> s_cache;
    return *s_cache;
}

std::shared_ptr<Foundation::Bundle> bundleOrMain(const std::shared_ptr<Foundation::Bundle>& bundle)
{
    return bundle ? bundle : Foundation::Bundle::mainBundle();
}

std::optional<std::string> nibPath(const std::string& name, const Foundation::Bundle& bundle)
{
    return bundle.pathForResource(name, "json", "nibs");
}

NibAction sendingTo(std::weak_ptr<Foundation::Object> target, std::string action)
{
    return [target = std::move(target),
            action = std::move(action)](const std::shared_ptr<Foundation::Object>& sender) {
        if (auto receiver = target.lock())
            Runtime::sendAction(*receiver, action, sender);
    };
}

NibAction sendingToFirstResponder(std::string action)
{
    return [action = std::move(action)](const std::shared_ptr<Foundation::Object>& sender) {
        std::shared_ptr<Responder> responder;
        if (auto view = std::dynamic_pointer_cast<View>(sender))
            if (auto window = view->window())
                responder = window->firstResponder();
        if (!responder)
            responder = std::dynamic_pointer_cast<Responder>(sender);
        for (; responder; responder = responder->nextResponder())
            if (Runtime::sendAction(*responder, action, sender))
                return;
    };
}

// One instantiation of a nib: the objects it made, index for index with the document's.
class Instantiation {
public:
    Instantiation(const std::string& name, const NibDocument& document,
                  std::shared_ptr<Foundation::Object> owner)
        : m_name(name), m_document(document), m_owner(std::move(owner)), m_made(document.objects.size())
    {
    }

    std::optional<Nib::Objects> run(Foundation::ErrorPtr* error)
    {
        if (!build() || !checkOutlets() || !connectActions()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        if (m_owner)
            for (const NibOutlet& outlet : m_document.ownerOutlets)
                Runtime::setOutlet(*m_owner, outlet.name, resolve(outlet.destination));
        for (size_t i = 0; i < m_made.size(); ++i)
            for (const NibOutlet& outlet : m_document.objects[i].outlets)
                Runtime::setOutlet(*m_made[i], outlet.name, resolve(outlet.destination));
        for (const auto& object : m_made)
            object->awakeFromNib();
        Nib::Objects topLevel;
        for (size_t index : m_document.topLevelObjects)
            topLevel.push_back(m_made[index]);
        return topLevel;
    }

private:
    bool fail(int code, std::string_view path, std::string_view message)
    {
        m_error = detail::nibError(code, m_name, path, message);
        return false;
    }

    // Top-level objects in order; each makes its subviews.
    bool build()
    {
        for (size_t index : m_document.topLevelObjects)
            if (!make(index))
                return false;
        return true;
    }

    bool make(size_t index)
    {
        const NibObject& entry = m_document.objects[index];
        auto cls = Runtime::classNamed(entry.className);
        if (!cls)
            return fail(NibErrorUnknownClass, entry.path, "unknown class \"" + entry.className + "\"");
        std::shared_ptr<Responder> object;
        // Only responders registered with a factory: no other class a file names is ever made.
        if (cls->canInstantiate() && cls->isSubclassOf(Responder::staticClassName()))
            object = std::dynamic_pointer_cast<Responder>(cls->instantiate());
        if (!object)
            return fail(NibErrorUnknownClass, entry.path,
                        "class \"" + entry.className + "\" is not one a nib may create");
        object->setAssociatedValue(&s_nibNameKey, Foundation::Value(m_name));
        m_made[index] = object;

        for (const auto& [key, value] : entry.properties) {
            try {
                if (!Runtime::setValueForKey(*object, key, value))
                    return fail(NibErrorUnknownKey, entry.path,
                                entry.className + " has no property \"" + key + "\" a nib can set");
            } catch (const Foundation::Exception& e) {
                return fail(NibErrorInvalidValue, entry.path, "\"" + key + "\" " + e.reason());
            }
        }
        if (!entry.subviews.empty()) {
            auto view = std::dynamic_pointer_cast<View>(object);
            if (!view)
                return fail(NibErrorMalformed, entry.path,
                            entry.className + " is no view: it has no subviews");
            for (size_t subviewIndex : entry.subviews) {
                if (!make(subviewIndex))
                    return false;
                auto subview = std::dynamic_pointer_cast<View>(m_made[subviewIndex]);
                const NibObject& subviewEntry = m_document.objects[subviewIndex];
                if (!subview)
                    return fail(NibErrorMalformed, subviewEntry.path,
                                subviewEntry.className + " is no view: it cannot be a subview");
                view->addSubview(subview);
            }
        }
        object->initWithCoder();
        return true;
    }

    // `who` names the target in the message.
    bool checkOutlet(const Foundation::Object& target, const std::string& who, const NibOutlet& outlet,
                     std::string_view path)
    {
        if (!Runtime::hasOutlet(target, outlet.name))
            return fail(NibErrorUnknownKey, path, who + " has no outlet \"" + outlet.name + "\"");
        auto destination = resolve(outlet.destination);
        const Foundation::OutletBase* member = target.outletNamed(outlet.name);
        if (member && !member->accepts(destination.get()))
            return fail(NibErrorInvalidValue, path,
                        who + "'s outlet \"" + outlet.name + "\" cannot hold a " +
                            std::string(destination->className()));
        return true;
    }

    bool checkOutlets()
    {
        if (m_owner) {
            std::string who = std::string(NibFilesOwner) + " (" + std::string(m_owner->className()) + ")";
            for (const NibOutlet& outlet : m_document.ownerOutlets)
                if (!checkOutlet(*m_owner, who, outlet, "owner.outlets"))
                    return false;
        }
        for (size_t i = 0; i < m_made.size(); ++i) {
            const NibObject& entry = m_document.objects[i];
            for (const NibOutlet& outlet : entry.outlets)
                if (!checkOutlet(*m_made[i], entry.className, outlet, entry.path + ".outlets"))
                    return false;
        }
        return true;
    }

    bool connectActions()
    {
        for (size_t i = 0; i < m_made.size(); ++i) {
            const NibObject& entry = m_document.objects[i];
            for (size_t a = 0; a < entry.actions.size(); ++a) {
                const auto& action = entry.actions[a];
                std::string path = entry.path + ".actions[" + std::to_string(a) + "]";
                NibActionConnector connector = nibActionConnector(m_made[i]->className());
                if (!connector)
                    return fail(NibErrorUnknownKey, path, entry.className + " sends no actions");
                NibAction send;
                if (action.target.kind == NibReference::Kind::FirstResponder) {
                    send = sendingToFirstResponder(action.action);
                } else {
                    auto target = resolve(action.target);
                    if (target && !Runtime::respondsToAction(target->className(), action.action))
                        return fail(NibErrorUnknownKey, path,
                                    action.target.name + " (" + std::string(target->className()) +
                                        ") has no action \"" + action.action + "\"");
                    send = sendingTo(target, action.action);
                }
                if (!connector(*m_made[i], action.event, std::move(send)))
                    return fail(NibErrorUnknownKey, path,
                                entry.className + " has no event \"" + action.event + "\"");
            }
        }
        return true;
    }

    // The owner (possibly null) or an object made; never the first responder.
    std::shared_ptr<Foundation::Object> resolve(const NibReference& reference) const
    {
        if (reference.kind == NibReference::Kind::Object)
            return m_made[reference.object];
        return reference.kind == NibReference::Kind::Owner ? m_owner : nullptr;
    }

    const std::string& m_name;
    const NibDocument& m_document;
    std::shared_ptr<Foundation::Object> m_owner;
    std::vector<std::shared_ptr<Responder>> m_made;
    Foundation::ErrorPtr m_error;
};

// The nib files behind view controllers.
class FileNibLoader : public NibLoader {
public:
    bool nibExists(const std::string& name, const std::shared_ptr<Foundation::Bundle>& bundle) const override
    {
        return Nib::nibExists(name, bundle);
    }

    std::optional<Objects> loadNibNamed(const std::string& name,
                                        const std::shared_ptr<Foundation::Object>& owner,
                                        const std::shared_ptr<Foundation::Bundle>& bundle) override
    {
        return UIKit::loadNibNamed(bundle, name, owner);
    }
};

} // namespace

Nib::Nib(std::string name, std::shared_ptr<const NibDocument> document)
    : m_name(std::move(name)), m_document(std::move(document))
{
}

std::shared_ptr<Nib> Nib::nibWithNibName(const std::string& name,
                                         const std::shared_ptr<Foundation::Bundle>& bundle,
                                         Foundation::ErrorPtr* error)
{
    auto folder = bundleOrMain(bundle);
    std::string key = folder->bundlePath() + '\0' + name;
    {
        std::lock_guard lock(nibCache().mutex);
        if (auto it = nibCache().documents.find(key); it != nibCache().documents.end())
            return std::make_shared<Nib>(name, it->second);
    }
    auto path = nibPath(name, *folder);
    auto data = path ? Foundation::Data::contentsOfFile(*path) : std::nullopt;
    if (!data) {
        if (error)
            *error =
                detail::nibError(NibErrorNotFound, name, "",
                                 "no file nibs/" + name + ".json in the bundle at " + folder->bundlePath());
        return nullptr;
    }
    auto document = detail::parseNib(name, data->view(), error);
    if (!document)
        return nullptr;
    std::lock_guard lock(nibCache().mutex);
    // A nib another thread parsed meanwhile wins: every caller shares one document.
    auto [it, inserted] = nibCache().documents.emplace(key, std::move(document));
    return std::make_shared<Nib>(name, it->second);
}

std::shared_ptr<Nib> Nib::nibWithData(const Foundation::Data& data, const std::string& name,
                                      Foundation::ErrorPtr* error)
{
    auto document = detail::parseNib(name, data.view(), error);
    return document ? std::make_shared<Nib>(name, std::move(document)) : nullptr;
}

bool Nib::nibExists(const std::string& name, const std::shared_ptr<Foundation::Bundle>& bundle)
{
    auto folder = bundleOrMain(bundle);
    {
        std::lock_guard lock(nibCache().mutex);
        if (nibCache().documents.contains(folder->bundlePath() + '\0' + name))
            return true;
    }
    return nibPath(name, *folder).has_value();
}

std::optional<Nib::Objects> Nib::instantiateWithOwner(const std::shared_ptr<Foundation::Object>& owner,
                                                      const Foundation::Dictionary& options,
                                                      Foundation::ErrorPtr* error) const
{
    Foundation::checkMainThread();
    return Instantiation(m_name, *m_document, owner).run(error);
}

std::string Nib::nibNameOfObject(const Foundation::Object& object)
{
    Foundation::Value name = object.associatedValue(&s_nibNameKey);
    return name.isString() ? name.string() : std::string();
}

void Nib::installLoader()
{
    NibLoader::setSharedLoader(std::make_shared<FileNibLoader>());
}

Nib::Objects loadNibNamed(const std::shared_ptr<Foundation::Bundle>& bundle, const std::string& name,
                          const std::shared_ptr<Foundation::Object>& owner,
                          const Foundation::Dictionary& options)
{
    Foundation::ErrorPtr error;
    auto nib = Nib::nibWithNibName(name, bundle, &error);
    std::optional<Nib::Objects> objects;
    if (nib)
        objects = nib->instantiateWithOwner(owner, options, &error);
    if (objects)
        return std::move(*objects);
    if (error && error->code() != NibErrorNotFound)
        Foundation::Exception::raise(
            Foundation::InternalInconsistencyException, error->localizedDescription(),
            Foundation::Dictionary{{Foundation::UnderlyingErrorKey, Foundation::Value(error)}});
    Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                 "Could not load NIB in bundle: 'NSBundle <" +
                                     bundleOrMain(bundle)->bundlePath() + "> (loaded)' with name '" + name +
                                     "'");
}

} // namespace UIKit
