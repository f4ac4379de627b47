// The store sheet: it and its item parameter are found by name only while installed; a load
// answers later, as told (success or the store's error), and keeps what was asked for the dump.
#include "platform/services/StoreProductViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"

#include <gtest/gtest.h>

using StoreKit::StoreProductViewController;

TEST(StoreProductViewController, FoundByNameWithItsItemParameterAndAnswersALoadLaterAsTold)
{
    const std::string name = StoreKit::StoreProductParameterITunesItemIdentifierName;
    EXPECT_FALSE(Runtime::classNamed("SKStoreProductViewController"));
    EXPECT_FALSE(Runtime::constantNamed(name));
    StoreProductViewController::registerClasses();
    auto key = Runtime::constantNamed(name);
    ASSERT_TRUE(key);

    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        StoreProductViewController::setNextLoadFails(fails);
        auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(
            Runtime::instantiate("SKStoreProductViewController"));
        ASSERT_TRUE(sheet);
        std::optional<bool> loaded;
        Foundation::ErrorPtr error;
        sheet->loadProductWithParameters(Foundation::Dictionary{{key->string(), Foundation::Value(42)}},
                                         [&](bool result, const Foundation::ErrorPtr& failure) {
                                             loaded = result;
                                             error = failure;
                                         });
        EXPECT_FALSE(loaded) << "never inside the call";
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return loaded.has_value(); },
                                                         std::chrono::seconds(5)));
        EXPECT_EQ(*loaded, !fails);
        EXPECT_EQ(error ? error->domain() : "", fails ? "SKErrorDomain" : "");
        Foundation::Dictionary facts;
        sheet->describe(facts);
        EXPECT_EQ(facts["product"].integerValue(), 42);
    }

    StoreProductViewController::unregisterClasses();
    StoreProductViewController::setNextLoadFails(false);
    EXPECT_FALSE(Runtime::classNamed("SKStoreProductViewController"));
    EXPECT_FALSE(Runtime::constantNamed(name));
}
