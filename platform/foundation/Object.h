// The base of every object with identity (models, requests, contexts, views, controllers):
// the only enable_shared_from_this in its ancestry, so each object gets itself as its own
// class with `self<T>()`. It answers its class name, a description for logs and "%@", an
// equality test (identity unless overridden), and carries the objects other code associates
// with it at run time.
//
// A class names itself once, through `Named`, which answers `className()` without allocating
// and gives the run time's registry the same name (Runtime::registerClass<T>):
//     class URLRequest : public Named<URLRequest, "NSURLRequest"> { ... };
//     class MutableURLRequest : public Named<MutableURLRequest, "NSMutableURLRequest", URLRequest>
//
// Making an object with built-in parts. A constructor cannot hand the object out: self<T>()
// needs the shared_ptr that will hold it, which does not exist yet. So a class whose objects
// carry parts that must reach them from the start (a cell's content view, a button's label and
// image, a scroll view's pan recogniser, a web view's frame and page view, a section that makes
// itself its table's data source) is made with create<T>(...): it makes the shared object,
// then runs the virtual didCreate() once, where the object has itself and attaches its parts.
//     auto button = Foundation::Object::create<UIKit::Button>(frame);
// The rules:
// - didCreate does what needs the object whole and shared; everything else stays in the
//   constructor. An override calls its base class's didCreate first, so parts go on base first.
// - A class with built-in parts says so in its constructor (requireCreate()), and it and every
//   class derived from it are made with create<T> only (the run time's factories, and so nibs,
//   use it). Made with std::make_shared instead, such an object raises at checkCreated(),
//   naming its class, instead of going on without its parts; views check when they are first
//   laid out.
// - Classes without built-in parts may be made either way; std::make_shared stays their
//   ordinary spelling. A class's own static `create` (with its own arguments) may wrap
//   Object::create<T>.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Foundation {

class OutletBase;
class Value;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    static constexpr std::string_view staticClassName() { return "NSObject"; }
    // The class's name as the run time knows it; the text lives as long as the object.
    virtual std::string_view className() const { return staticClassName(); }
    // "<ClassName: 0x...>", as the platform prints objects that say nothing of their own.
    virtual std::string description() const;
    virtual bool isEqual(const Object& other) const { return this == &other; }

    // This object as the class the caller knows it to be (the object must be held by a
    // shared_ptr already, as every object with identity is).
    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T> std::shared_ptr<const T> self() const
    {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    // The same, held weakly; empty while no shared_ptr holds the object (in its constructor
    // or its destructor), where self<T>() would throw.
    template <class T> std::weak_ptr<T> weakSelf()
    {
        return std::static_pointer_cast<T>(weak_from_this().lock());
    }

    // Objects attached to this one under a key (run-time association); they live as long
    // as this object does.
    void setAssociatedValue(const void* key, const Value& value);
    Value associatedValue(const void* key) const;

    // A T made with `arguments` and held by a shared_ptr, after its didCreate has run.
    template <class T, class... Arguments> static std::shared_ptr<T> create(Arguments&&... arguments)
    {
        auto object = std::make_shared<T>(std::forward<Arguments>(arguments)...);
        static_cast<Object&>(*object).runDidCreate();
        return object;
    }
    // The outlet member (Foundation::Outlet) of that name, the most derived class's first;
    // null when the object declares none.
    OutletBase* outletNamed(std::string_view name) const;

    // Whether didCreate has run (the object came from create<T>).
    bool isCreated() const { return m_created; }
    // Raises NSInternalInconsistencyException, naming the class, when the class requires
    // create<T> and the object was made otherwise.
    void checkCreated() const;

protected:
    // Runs once, from create<T>, as soon as the object is held: attaches its built-in parts.
    virtual void didCreate() {}
    // For the constructor of a class with built-in parts: its objects come from create<T>.
    void requireCreate() { m_createRequired = true; }

private:
    friend class OutletBase;

    void runDidCreate();

    struct Associations;
    mutable std::mutex m_associatedMutex;
    std::unique_ptr<Associations> m_associated;
    // The outlet members, last constructed first; each adds itself and leaves as it goes.
    OutletBase* m_outlets = nullptr;
    bool m_createRequired = false;
    bool m_created = false;
};

// A class name given as a template argument: `Named<T, "NSURLRequest">`.
template <std::size_t N> struct ClassName {
    constexpr ClassName(const char (&name)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }

    char text[N]{};
};

// The class T, named `Name`, deriving from `Base` (an Object, or another named class).
template <class T, ClassName Name, class Base = Object> class Named : public Base {
public:
    using Base::Base;
    using Superclass = Base;

    static constexpr std::string_view staticClassName() { return Name.view(); }
    std::string_view className() const override { return staticClassName(); }
};

} // namespace Foundation
