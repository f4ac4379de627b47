#include "app/AppClasses.h"

#include "app/CatalogueModel.h"
#include "libs/http/HttpClasses.h"
#include "platform/coredata/CoreDataClasses.h"
#include "platform/network/NetworkClasses.h"

namespace App {

void registerClasses()
{
    Network::registerClasses();
    CoreData::registerClasses();
    Http::registerClasses();
    CatalogueModel::registerEntityClasses();
}

} // namespace App
