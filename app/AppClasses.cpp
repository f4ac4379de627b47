#include "app/AppClasses.h"

#include "app/CatalogueModel.h"
#include "libs/http/HttpClasses.h"
#include "platform/coredata/CoreDataClasses.h"
#include "platform/network/NetworkClasses.h"
#include "platform/uikit/UIKitClasses.h"

namespace App {

void registerClasses()
{
    Network::registerClasses();
    CoreData::registerClasses();
    Http::registerClasses();
    UIKit::registerClasses();
    CatalogueModel::registerEntityClasses();
}

} // namespace App
