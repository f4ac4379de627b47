#include "platform/coredata/BundleModels.h"

#include <gtest/gtest.h>

using namespace CoreData;

namespace {

std::shared_ptr<ManagedObjectModel> shows()
{
    auto model = ManagedObjectModel::create();
    auto& show = model->addEntity("Show");
    show.setUserInfo({{"relatedByAttribute", "backendId"}});
    show.addAttribute(
        {.name = "title", .type = AttributeType::String, .userInfo = {{"mappedKeyName", "name"}}});
    show.addRelationship(
        {.name = "notes", .destinationEntityName = "Note", .inverseName = "show", .toMany = true});
    model->addEntity("Note").addRelationship(
        {.name = "show", .destinationEntityName = "Show", .inverseName = "notes"});
    return model;
}

std::shared_ptr<ManagedObjectModel> people()
{
    auto model = ManagedObjectModel::create();
    model->addEntity("Person").addAttribute({.name = "name", .type = AttributeType::String});
    return model;
}

} // namespace

TEST(BundleModelsTest, ModelsAreFoundByResourceNameAndMergedInNameOrder)
{
    EXPECT_FALSE(BundleModels::mergedModel());
    BundleModels::registerModel("Shows.momd", shows);
    // One model is answered as it is built.
    ASSERT_TRUE(BundleModels::mergedModel());
    EXPECT_EQ(BundleModels::mergedModel()->entityCount(), 2u);

    BundleModels::registerModel("People.momd", people);
    BundleModels::registerModel("Extras/Other.momd", people);
    EXPECT_EQ(BundleModels::resourceNames(),
              (std::vector<std::string>{"Extras/Other.momd", "People.momd", "Shows.momd"}));
    EXPECT_FALSE(BundleModels::modelNamed("Missing.momd"));
    EXPECT_NE(BundleModels::modelNamed("Shows.momd"), BundleModels::modelNamed("Shows.momd"));

    // Models in folders stay out of the merge; user info and inverses come along.
    auto merged = BundleModels::mergedModel();
    ASSERT_TRUE(merged);
    std::vector<std::string> names;
    for (const auto* entity : merged->entities())
        names.push_back(entity->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Person", "Show", "Note"}));
    merged->seal();
    const auto* show = merged->entityNamed("Show");
    EXPECT_EQ(show->userInfo()["relatedByAttribute"], Foundation::Value("backendId"));
    EXPECT_EQ(show->attributeNamed("title")->userInfo["mappedKeyName"], Foundation::Value("name"));
    EXPECT_EQ(show->propertyNamed("notes")->inverse->name, "show");

    BundleModels::unregisterModel("People.momd");
    EXPECT_EQ(BundleModels::mergedModel()->entityCount(), 2u);
}
