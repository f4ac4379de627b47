// The error codes the object store reports, in the platform's Cocoa error domain and with the
// platform's numbers, so callers can test for them (the data stack moves a store aside on an
// incompatible model, for instance).
#pragma once

#include <cstdint>

namespace CoreData {

inline constexpr int64_t FileReadCorruptFileError = 259;
inline constexpr int64_t FileReadUnknownError = 256;
inline constexpr int64_t ValidationRelationshipDeniedDeleteError = 1550;
inline constexpr int64_t ValidationMissingMandatoryPropertyError = 1570;
inline constexpr int64_t ManagedObjectReferentialIntegrityError = 133000;
inline constexpr int64_t PersistentStoreInvalidTypeError = 134000;
inline constexpr int64_t PersistentStoreSaveError = 134030;
inline constexpr int64_t CoreDataError = 134060;
inline constexpr int64_t PersistentStoreOpenError = 134080;
inline constexpr int64_t PersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr int64_t MigrationError = 134110;
// The store was written by a model the opening one does not know (a newer one).
inline constexpr int64_t MigrationMissingSourceModelError = 134130;

// User-info keys of validation errors.
inline constexpr const char* ValidationKeyErrorKey = "NSValidationErrorKey";
inline constexpr const char* ValidationObjectErrorKey = "NSValidationErrorObject";

} // namespace CoreData
