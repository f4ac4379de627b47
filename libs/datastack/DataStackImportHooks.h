// What an entity class may do during a dictionary import (DataStack_DataImport). An entity class
// that derives from this as well as from CoreData::ManagedObject is asked, for each import into
// one of its objects: whether to import at all, before and after, whether it takes a key's value
// itself (the "import<Key>:" hooks, for attributes and relationships alike), and whether to
// import a relationship's data. The defaults say "not implemented".
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string_view>

class DataStackImportHooks {
public:
    virtual ~DataStackImportHooks() = default;

    // Nothing when not implemented; false vetoes the import.
    virtual std::optional<bool> shouldImport(const Foundation::Value& data) { return std::nullopt; }
    virtual void willImport(const Foundation::Value& data) {}
    virtual void didImport(const Foundation::Value& data) {}
    // True when the object took the value for the key itself (it is then not set). A relationship's
    // hook is handed the whole data object.
    virtual bool importValueForKey(std::string_view key, const Foundation::Value& value) { return false; }
    // Nothing when not implemented; false skips the relationship.
    virtual std::optional<bool> shouldImportRelationship(std::string_view relationship,
                                                         const Foundation::Value& data)
    {
        return std::nullopt;
    }
};
