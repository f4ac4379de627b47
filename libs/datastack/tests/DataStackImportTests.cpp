#include "DataStackTestSupport.h"

#include "libs/datastack/DataStack_DataImport.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

#include <cstdlib>

using namespace DataStackTest;

namespace {

// Authors with books, mapped from server-style keys through the model's user info.
class Author : public CoreData::ManagedObject,
               public DataStackCategories<Author>,
               public DataStackImportHooks {
public:
    std::optional<bool> shouldImport(const Value& data) override
    {
        return data["skip"].isNull() ? std::optional<bool>() : std::optional<bool>(false);
    }
    bool importValueForKey(std::string_view key, const Value& value) override
    {
        if (key != "nickname")
            return false;
        takenNickname = value.stringValue();
        return true;
    }
    void didImport(const Value&) override { ++imports; }
    std::string takenNickname;
    int imports = 0;
};
class Book : public CoreData::ManagedObject, public DataStackCategories<Book> {};

std::shared_ptr<CoreData::ManagedObjectModel> makeLibraryModel()
{
    auto model = CoreData::ManagedObjectModel::create();
    auto& author = model->addEntity("Author");
    author.setUserInfo({{"relatedByAttribute", "authorID"}});
    author.addAttribute({.name = "authorID",
                         .type = AttributeType::Integer32,
                         .indexed = true,
                         .userInfo = {{"mappedKeyName", "id"}}});
    author.addAttribute({.name = "name",
                         .type = AttributeType::String,
                         .userInfo = {{"mappedKeyName", "profile.fullName"}, {"mappedKeyName.1", "login"}}});
    author.addAttribute({.name = "nickname", .type = AttributeType::String});
    author.addAttribute({.name = "born", .type = AttributeType::Date});
    author.addAttribute({.name = "rank",
                         .type = AttributeType::Integer32,
                         .defaultValue = 3,
                         .userInfo = {{"useDefaultValueWhenNotPresent", true}}});
    author.addAttribute({.name = "score", .type = AttributeType::Integer32, .defaultValue = 9});
    author.addRelationship({.name = "books",
                            .destinationEntityName = "Book",
                            .inverseName = "author",
                            .toMany = true,
                            .userInfo = {{"relatedByAttribute", "isbn"}}});
    auto& book = model->addEntity("Book");
    book.addAttribute({.name = "isbn", .type = AttributeType::String});
    book.addAttribute({.name = "title", .type = AttributeType::String});
    book.addRelationship({.name = "author", .destinationEntityName = "Author", .inverseName = "books"});
    return model;
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Author>("Author"));
        Runtime::registerClass(CoreData::ManagedObject::classDescription<Book>("Book"));
        CoreData::BundleModels::registerModel("Library.momd", makeLibraryModel);
        DataStack::setupAutoMigratingCoreDataStack();
    }
    void TearDown() override { DataStack::cleanUp(); }
};

Value json(Foundation::Dictionary dictionary)
{
    return Value(std::move(dictionary));
}

} // namespace

TEST_F(ImportTest, AttributesFollowTheirMappedKeysAndRelationshipsAreFoundOrMade)
{
    auto context = DataStackContext::DS_defaultContext();
    auto existing = Book::DS_createInContext(context);
    existing->setValueForKey("isbn", "111");
    existing->setValueForKey("title", "kept title");

    auto data = json(
        {{"id", 7},
         {"login", "akh"},
         {"nickname", "Anna"},
         {"born", "1889-06-23T10:30:00Z"},
         {"score", Value()},
         {"books", Foundation::Array{json({{"isbn", "111"}}), json({{"isbn", "222"}, {"title", "new"}})}}});
    auto author = Author::DS_importFromObject(data);
    ASSERT_TRUE(author);
    // The first alternative's value stands in for the missing mapped key path.
    EXPECT_EQ(author->valueForKey("name"), Value("akh"));
    EXPECT_EQ(author->valueForKey("authorID"), Value(int32_t(7)));
    // Taken by the class's own hook, so not set.
    EXPECT_EQ(author->takenNickname, "Anna");
    EXPECT_TRUE(author->valueForKey("nickname").isNull());
    // The default format, read in the local time zone (UTC here).
    EXPECT_EQ(author->valueForKey("born").date().timeIntervalSince1970(), -2541072600.0);
    EXPECT_EQ(author->valueForKey("rank"), Value(int32_t(3)));
    // A null in the data is a value: it clears the attribute.
    EXPECT_TRUE(author->valueForKey("score").isNull());

    auto books = author->toManyObjects("books");
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(Book::DS_countOfEntitiesWithContext(context), 2u);
    EXPECT_EQ(existing->valueForKey("title"), Value("kept title"));
    EXPECT_EQ(existing->toOneObject("author"), author);
    EXPECT_EQ(author->imports, 1);

    // The same identifier again updates that object; the data's missing keys are left alone.
    auto again = Author::DS_importFromObject(json({{"id", 7}, {"profile", json({{"fullName", "Anna A."}})}}));
    EXPECT_EQ(again, author);
    EXPECT_EQ(author->valueForKey("name"), Value("Anna A."));
    EXPECT_EQ(author->toManyObjects("books").size(), 2u);
    EXPECT_EQ(Author::DS_countOfEntitiesWithContext(context), 1u);

    // The class may veto an import.
    EXPECT_FALSE(Author::DS_importValuesForKeysWithObject(author, json({{"skip", true}, {"login", "x"}})));
    EXPECT_EQ(author->valueForKey("name"), Value("Anna A."));
}

TEST_F(ImportTest, AnArrayIsImportedInOneSaveAndAnsweredInTheGivenContext)
{
    Foundation::Array data{json({{"id", 1}, {"login", "one"}}), json({{"id", 2}, {"login", "two"}})};
    auto authors = Author::DS_importFromArray(data);
    ASSERT_EQ(authors.size(), 2u);
    EXPECT_EQ(authors[0]->managedObjectContext(), DataStackContext::DS_defaultContext());
    EXPECT_EQ(authors[1]->valueForKey("name"), Value("two"));
    EXPECT_EQ(rawInteger("SELECT count(*) FROM \"Author\""), 2);
}

TEST(DataStackImportTextTest, FirstCharacterCapitalisedAndColoursRead)
{
    EXPECT_EQ(DS_capitalizedFirstCharacterString(""), "");
    EXPECT_EQ(DS_capitalizedFirstCharacterString("books"), "Books");
    EXPECT_EQ(DS_capitalizedFirstCharacterString("ёлка"), "Ёлка");
    EXPECT_EQ(DS::DataImport::colorFromString("rgba(255,0,51,1)"),
              (Foundation::Array{Value(1.0), Value(0.0), Value(0.2), Value(1.0)}));
    EXPECT_FALSE(DS::DataImport::colorFromString("rgb(1,2,3)"));
}
