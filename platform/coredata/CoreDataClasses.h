// The Core Data classes the run time finds by name: the managed-object class every entity
// class derives from (a context makes an entity's objects only from a registered subclass of
// it). Making a model, the first step of every use of the store, calls registerClasses, so it
// is always done before a context looks an entity's class up. Calling it again does nothing.
#pragma once

namespace CoreData {

void registerClasses();

} // namespace CoreData
