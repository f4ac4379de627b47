#include "app/AppClasses.h"

#include "app/CatalogueModel.h"
#include "libs/http/HttpClasses.h"
#include "platform/coredata/CoreDataClasses.h"
#include "platform/network/NetworkClasses.h"
#include "platform/uikit/UIKitClasses.h"
#include "sdk/cadrelle/CadrelleIAdAdapter.h"

namespace App {

void registerClasses()
{
    Network::registerClasses();
    CoreData::registerClasses();
    Http::registerClasses();
    UIKit::registerClasses();
    CatalogueModel::registerEntityClasses();
    // The rich-media kit finds its iAd adapter by name: linked in, it falls back to iAd.
    CadrelleIAdAdapter::registerClasses();
}

} // namespace App
