// The catalogue store's schema: the seven entities (Artwork, Category, Season, Episode,
// Language, Quality, Download) with their attributes, relationships and inverses, built in
// code for the Core Data stack to open "Storage.sqlite" with:
//     auto coordinator = CoreData::PersistentStoreCoordinator::create(CatalogueModel::makeModel());
// Every attribute is optional without a default (a value never set reads as nil); each natural
// key the writers fetch-or-create by is indexed on its most selective column. Building the model also
// registers the entity classes, so the objects a context makes are Artwork, Season, ... and
// not plain managed objects.
#pragma once

#include "platform/coredata/ManagedObjectModel.h"

#include <memory>

namespace CatalogueModel {

// The model resource the application bundle carries.
inline constexpr const char* ResourceName = "Storage.momd";

// A new, unsealed model (the coordinator that opens the store seals it).
std::shared_ptr<CoreData::ManagedObjectModel> makeModel();

// Makes makeModel the bundle's model resource, which the Core Data stack loads (merged with
// any others) when it is set up; start-up calls it before setting the stack up.
void registerBundleModel();

// Registers the entity classes and the voice-over's derived keys with the runtime; once per
// process, however often called. makeModel calls it: registrations made only by a static
// object would be dropped by the linker with an object file nothing else references.
void registerEntityClasses();

} // namespace CatalogueModel
