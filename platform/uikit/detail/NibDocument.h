// A nib file read and checked for shape: its objects in document order (each object before its
// subviews), the outlets and actions between them, and the owner's outlets, with every
// reference resolved to an object of the nib, the owner or the first responder. Parsed once per
// nib and shared by every instantiation (Nib). Internal to the nib loading.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace UIKit::detail {

struct NibReference {
    enum class Kind { Owner, FirstResponder, Object };
    // As written: "File's Owner", "First Responder" or an object's id.
    std::string name;
    Kind kind = Kind::Owner;
    // The index in NibDocument::objects, for Kind::Object.
    size_t object = 0;
};

struct NibOutlet {
    std::string name;
    NibReference destination; // never the first responder
};

struct NibActionEntry {
    std::string event;
    NibReference target;
    std::string action;
};

struct NibObject {
    std::string className;
    // Where the object is written ("objects[0].subviews[2]"), for messages.
    std::string path;
    // Everything but the structural keys, in the file's order.
    std::vector<std::pair<std::string, Foundation::Value>> properties;
    std::vector<size_t> subviews;
    std::vector<NibOutlet> outlets;
    std::vector<NibActionEntry> actions;
};

struct NibDocument {
    std::vector<NibObject> objects;
    std::vector<size_t> topLevelObjects;
    std::vector<NibOutlet> ownerOutlets;
};

// An error of the nib error domain: "nib "<name>", <path>: <message>" (without the path when
// it is empty).
Foundation::ErrorPtr nibError(int code, std::string_view nibName, std::string_view path,
                              std::string_view message);

// Nothing, and why in `error`, when the text is not a well-formed nib.
std::shared_ptr<const NibDocument> parseNib(std::string_view nibName, std::string_view text,
                                            Foundation::ErrorPtr* error);

} // namespace UIKit::detail
