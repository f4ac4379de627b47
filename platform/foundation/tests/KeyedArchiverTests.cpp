#include "platform/foundation/Coding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Foundation;
using namespace std::string_literals;

namespace {

// A record as the application archives them: scalars, texts and nested objects.
class Note : public Object, public Coding {
public:
    std::string_view className() const override { return "Note"; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeInt(id, "backendId");
        coder.encodeInt64(size, "size");
        coder.encodeBool(read, "userRead");
        coder.encodeDouble(rating, "rating");
        coder.encodeFloat(scale, "scale");
        coder.encodeObject(Value(text), "text");
        coder.encodeObject(Value(text), "$class");
        coder.encodeObject(attachment, "attachment");
        coder.encodeObject(Value(), "nothing");
    }

    static void registerDecoder()
    {
        KeyedUnarchiver::registerClass("Note", [](KeyedUnarchiver& coder) {
            auto note = std::make_shared<Note>();
            note->id = coder.decodeIntForKey("backendId");
            note->size = coder.decodeInt64ForKey("size");
            note->read = coder.decodeBoolForKey("userRead");
            note->rating = coder.decodeDoubleForKey("rating");
            note->scale = coder.decodeFloatForKey("scale");
            note->text = coder.decodeObjectForKey("text").string();
            note->escapedKey = coder.decodeObjectForKey("$class").string();
            note->attachment = coder.decodeObjectForKey("attachment");
            note->hasNothing =
                coder.containsValueForKey("nothing") && coder.decodeObjectForKey("nothing").isNull();
            note->hasMissing = coder.containsValueForKey("missing") ||
                               coder.decodeIntForKey("missing") != 0 || coder.decodeObjectForKey("missing");
            return note;
        });
    }

    int id = 0;
    int64_t size = 0;
    bool read = false;
    double rating = 0;
    float scale = 0;
    std::string text;
    std::string escapedKey;
    Value attachment;
    bool hasNothing = false;
    bool hasMissing = false;
};

// Builds an archive by hand: the objects (index 0 is "$null") and the root reference.
Data handMadeArchive(Array objects, Value root, std::string archiver = "NSKeyedArchiver")
{
    Dictionary top;
    if (!root.isNull())
        top.set("root", std::move(root));
    Dictionary archive{{"$version", Value(100000)},
                       {"$archiver", Value(archiver)},
                       {"$top", Value(top)},
                       {"$objects", Value(std::move(objects))}};
    return *PropertyList::toData(Value(archive));
}

// An XML archive whose root is the given string.
Data xmlArchiveOfString(const std::string& text)
{
    return Data::fromString("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                            "<key>$archiver</key><string>NSKeyedArchiver</string>"
                            "<key>$objects</key><array><string>$null</string><string>" +
                            text +
                            "</string></array>"
                            "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer>"
                            "</dict></dict></dict></plist>");
}

Value uid(int64_t n)
{
    return Value(Dictionary{{"CF$UID", Value(n)}});
}

Value classEntry(const char* name)
{
    return Value(
        Dictionary{{"$classname", Value(name)}, {"$classes", Value(Array{Value(name), Value("NSObject")})}});
}

Value sampleTree()
{
    Dictionary inner{{"title", Value("Сериалы и «новости»")}, {"empty", Value(Dictionary{})}};
    return Value(Dictionary{
        {"numbers", Value(Array{Value(true), Value(false), Value(0), Value(-42), Value(int64_t(1) << 40),
                                Value(INT64_MIN), Value(3.25), Value(-0.5)})},
        {"decimals", Value(Array{Value(*Decimal::fromString("12345678901234567890123.45")),
                                 Value(*Decimal::fromString("-0.001")), Value(Decimal(0))})},
        {"text", Value("Келмора")},
        {"same text", Value("Келмора")},
        // The text of the archive's nil placeholder is still a text.
        {"placeholder", Value("$null")},
        {"data", Value(Data::fromString(std::string("\0\1\2\xFF", 4)))},
        {"dates", Value(Array{Value(Date(1700000000.25)), Value(Date::fromReferenceDate(-1e9))})},
        {"nulls", Value(Array{Value(), Value(Dictionary{{"none", Value()}})})},
        {"nested", Value(Array{Value(inner), Value(Array{}), Value(Array{Value(Array{Value("deep")})})})},
    });
}

TEST(KeyedArchiverTest, NestedValuesRoundTrip)
{
    Value tree = sampleTree();
    auto data = KeyedArchiver::archivedDataWithRootObject(tree);
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tree) << back->description();
    // Kinds survive, not just values that compare equal.
    EXPECT_TRUE((*back)["numbers"].at(0).isBool());
    EXPECT_TRUE((*back)["numbers"].at(6).isReal());
    EXPECT_TRUE((*back)["decimals"].at(0).isDecimal());
    EXPECT_EQ((*back)["decimals"].at(0).decimalValue().toString(), "12345678901234567890123.45");
    EXPECT_EQ((*back)["nested"].at(0)["title"].string(), "Сериалы и «новости»");

    for (const Value& scalar : {Value(), Value("alone"), Value(17), Value(Date(5.5))}) {
        auto alone =
            KeyedUnarchiver::unarchiveObjectWithData(*KeyedArchiver::archivedDataWithRootObject(scalar));
        ASSERT_TRUE(alone);
        EXPECT_EQ(*alone, scalar);
    }
}

TEST(KeyedArchiverTest, ArchivesUseThePlatformsLayout)
{
    Value tree(Dictionary{{"list", Value(Array{Value("a"), Value(1), Value()})},
                          {"when", Value(Date::fromReferenceDate(10))},
                          {"again", Value("a")}});
    auto plist = PropertyList::fromData(*KeyedArchiver::archivedDataWithRootObject(tree));
    ASSERT_TRUE(plist);
    EXPECT_EQ((*plist)["$archiver"].string(), "NSKeyedArchiver");
    EXPECT_EQ((*plist)["$version"], Value(100000));
    const Array& objects = (*plist)["$objects"].array();
    ASSERT_GT(objects.size(), 1u);
    EXPECT_EQ(objects[0].string(), "$null");
    auto at = [&](const Value& reference) -> const Value& {
        return objects.at(size_t(reference["CF$UID"].integerValue()));
    };
    auto classOf = [&](const Value& entry) { return at(entry["$class"])["$classname"].string(); };

    const Value& root = at((*plist)["$top"]["root"]);
    EXPECT_EQ(classOf(root), "NSDictionary");
    EXPECT_EQ(at(root["$class"])["$classes"], Value(Array{Value("NSDictionary"), Value("NSObject")}));
    ASSERT_EQ(root["NS.keys"].count(), 3u);
    EXPECT_EQ(at(root["NS.keys"].at(0)).string(), "list");
    const Value& list = at(root["NS.objects"].at(0));
    EXPECT_EQ(classOf(list), "NSArray");
    EXPECT_EQ(at(list["NS.objects"].at(0)).string(), "a");
    EXPECT_EQ(at(list["NS.objects"].at(1)), Value(1));
    EXPECT_EQ(classOf(at(list["NS.objects"].at(2))), "NSNull");
    const Value& when = at(root["NS.objects"].at(1));
    EXPECT_EQ(classOf(when), "NSDate");
    EXPECT_EQ(when["NS.time"], Value(10.0));
    // Equal strings are stored once.
    EXPECT_EQ(root["NS.objects"].at(2), list["NS.objects"].at(0));
}

TEST(KeyedArchiverTest, RegisteredClassesRoundTripAndSharedObjectsStayShared)
{
    Note::registerDecoder();
    auto shared = std::make_shared<Note>();
    shared->id = 9;
    shared->text = "общая";
    auto note = std::make_shared<Note>();
    note->id = 7;
    note->size = int64_t(1) << 33;
    note->read = true;
    note->rating = 4.75;
    note->scale = 0.5f;
    note->text = "Новая серия";
    note->attachment = Value(Array{Value(shared), Value(shared), Value(Dictionary{{"n", Value(shared)}})});

    auto data = KeyedArchiver::archivedDataWithRootObject(Value(Array{Value(note), Value(shared)}));
    ASSERT_TRUE(data);
    size_t noteEntries = 0;
    Value plist = *PropertyList::fromData(*data);
    for (const auto& entry : plist["$objects"].array())
        noteEntries += entry.isDictionary() && entry["backendId"].isInteger();
    EXPECT_EQ(noteEntries, 2u);

    auto back = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    auto decoded = back->at(0).objectAs<Note>();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->id, 7);
    EXPECT_EQ(decoded->size, int64_t(1) << 33);
    EXPECT_TRUE(decoded->read);
    EXPECT_EQ(decoded->rating, 4.75);
    EXPECT_EQ(decoded->scale, 0.5f);
    EXPECT_EQ(decoded->text, "Новая серия");
    EXPECT_EQ(decoded->escapedKey, "Новая серия");
    EXPECT_TRUE(decoded->hasNothing);
    EXPECT_FALSE(decoded->hasMissing);
    auto first = decoded->attachment.at(0).objectAs<Note>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "общая");
    EXPECT_EQ(decoded->attachment.at(1).object(), first);
    EXPECT_EQ(decoded->attachment.at(2)["n"].object(), first);
    EXPECT_EQ(back->at(1).object(), first);

    std::string path = Testing::TestEnvironment::makeTempDir("archives") + "/notes.archive";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Value(note), path));
    auto fromFile = KeyedUnarchiver::unarchiveObjectWithFile(path);
    ASSERT_TRUE(fromFile && fromFile->objectAs<Note>());
    EXPECT_EQ(fromFile->objectAs<Note>()->attachment.at(0).objectAs<Note>()->id, 9);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(path + ".missing"));
}

TEST(KeyedArchiverTest, GraphsAnArchiveCannotHoldGiveNothing)
{
    Testing::LogCapture logs;
    Value deep("bottom");
    for (int i = 0; i < 300; ++i)
        deep = Value(Array{deep});
    auto looped = std::make_shared<Note>();
    looped->attachment = Value(Array{Value(looped)});
    for (const Value& value : {Value(std::make_shared<Object>()),
                               Value(Array{Value(std::make_shared<Object>())}), deep, Value(looped)})
        EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(value)) << value.description().substr(0, 80);
    EXPECT_TRUE(logs.contains("cannot be archived"));
    EXPECT_TRUE(logs.contains("contains itself"));
    looped->attachment = Value();
}

TEST(KeyedArchiverTest, TruncatedOrDamagedArchivesGiveNothingWithoutCrashing)
{
    Testing::LogCapture logs;
    Note::registerDecoder();
    // Each kind an archive holds, once (an object referenced twice, a text stored once for two
    // keys, numbers, data, a date, a decimal, nulls, nested lists): every cut and every damaged
    // byte below decodes the whole archive again, so its size squared is what this test costs.
    auto shared = std::make_shared<Note>();
    shared->text = "общая";
    auto note = std::make_shared<Note>();
    note->text = "Новая серия";
    note->attachment = Value(Array{
        Value(shared), Value(shared),
        Value(Dictionary{
            {"numbers", Value(Array{Value(true), Value(-42), Value(int64_t(1) << 40), Value(3.25)})},
            {"decimal", Value(*Decimal::fromString("-0.001"))},
            {"text", Value("Келмора")},
            {"same text", Value("Келмора")},
            {"data", Value(Data::fromString(std::string("\0\1\2\xFF", 4)))},
            {"date", Value(Date(1700000000.25))},
            {"nulls", Value(Array{Value(), Value(Dictionary{{"none", Value()}})})},
            {"nested", Value(Array{Value(Dictionary{}), Value(Array{Value(Array{Value("deep")})})})}})});
    Data archive = *KeyedArchiver::archivedDataWithRootObject(Value(note));
    for (size_t length = 0; length < archive.length(); ++length)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(archive.subdata(0, length))) << length;
    // Damage anywhere must never crash; what it decodes to does not matter.
    const uint8_t flips[] = {0x01, 0x80, 0xFF};
    for (size_t i = 0; i < archive.length(); ++i) {
        Data damaged = archive;
        damaged.mutableBytes()[i] ^= flips[i % 3];
        (void)KeyedUnarchiver::unarchiveObjectWithData(damaged);
    }
}

TEST(KeyedArchiverTest, MalformedArchivesGiveNothing)
{
    Testing::LogCapture logs;
    const Value array = classEntry("NSArray");
    const Value dictionary = classEntry("NSDictionary");
    struct Case {
        const char* name;
        Data archive;
    };
    const Case cases[] = {
        {"not a property list", Data::fromString("hello")},
        {"an XML archive with a NUL in a string", xmlArchiveOfString("a\0b"s)},
        {"not a dictionary", *PropertyList::toData(Value(Array{Value(1)}))},
        {"another archiver", handMadeArchive({Value("$null"), Value("x")}, uid(1), "NSArchiver")},
        {"root is no reference", handMadeArchive({Value("$null"), Value("x")}, Value(1))},
        {"reference out of range", handMadeArchive({Value("$null")}, uid(5))},
        {"element out of range",
         handMadeArchive({Value("$null"),
                          Value(Dictionary{{"NS.objects", Value(Array{uid(99)})}, {"$class", uid(2)}}),
                          array},
                         uid(1))},
        {"objects not a list",
         handMadeArchive(
             {Value("$null"), Value(Dictionary{{"NS.objects", Value("x")}, {"$class", uid(2)}}), array},
             uid(1))},
        {"keys and objects differ", handMadeArchive({Value("$null"),
                                                     Value(Dictionary{{"NS.keys", Value(Array{uid(3)})},
                                                                      {"NS.objects", Value(Array{})},
                                                                      {"$class", uid(2)}}),
                                                     dictionary, Value("k")},
                                                    uid(1))},
        {"key that is no string", handMadeArchive({Value("$null"),
                                                   Value(Dictionary{{"NS.keys", Value(Array{uid(3)})},
                                                                    {"NS.objects", Value(Array{uid(0)})},
                                                                    {"$class", uid(2)}}),
                                                   dictionary, Value(Data::fromString("k"))},
                                                  uid(1))},
        {"object without class",
         handMadeArchive({Value("$null"), Value(Dictionary{{"NS.objects", Value(Array{})}})}, uid(1))},
        {"class without name", handMadeArchive({Value("$null"), Value(Dictionary{{"$class", uid(2)}}),
                                                Value(Dictionary{{"$classes", Value(Array{})}})},
                                               uid(1))},
        {"raw list in the objects", handMadeArchive({Value("$null"), Value(Array{})}, uid(1))},
        {"unregistered class",
         handMadeArchive({Value("$null"), Value(Dictionary{{"$class", uid(2)}}), classEntry("EvilCommand")},
                         uid(1))},
        {"array containing itself",
         handMadeArchive({Value("$null"),
                          Value(Dictionary{{"NS.objects", Value(Array{uid(1)})}, {"$class", uid(2)}}), array},
                         uid(1))},
        {"two arrays containing each other",
         handMadeArchive({Value("$null"),
                          Value(Dictionary{{"NS.objects", Value(Array{uid(3)})}, {"$class", uid(2)}}), array,
                          Value(Dictionary{{"NS.objects", Value(Array{uid(1)})}, {"$class", uid(2)}})},
                         uid(1))},
        {"decimal with a short mantissa",
         handMadeArchive({Value("$null"),
                          Value(Dictionary{{"NS.length", Value(4)},
                                           {"NS.mantissa", Value(Data::fromString("12"))},
                                           {"$class", uid(2)}}),
                          classEntry("NSDecimalNumber")},
                         uid(1))},
    };
    ASSERT_EQ(KeyedUnarchiver::unarchiveObjectWithData(xmlArchiveOfString("ab")), Value("ab"));
    for (const auto& c : cases)
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.archive)) << c.name;
    EXPECT_TRUE(logs.contains("cannot decode object of class (EvilCommand)"));
    EXPECT_TRUE(logs.contains("contains itself"));

    // A chain deeper than any real document: refused before the stack is at risk.
    Array chain{Value("$null"), array};
    for (int i = 0; i < 5000; ++i)
        chain.push_back(Value(
            Dictionary{{"NS.objects", Value(Array{uid(int64_t(chain.size()) + 1)})}, {"$class", uid(1)}}));
    chain.push_back(Value("end"));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(handMadeArchive(chain, uid(2))));
}

TEST(KeyedArchiverTest, ReadsThePlatformsOtherFormsAndFactoryResults)
{
    // A factory may give up on its object (nil in its place) or raise, which fails the archive.
    KeyedUnarchiver::registerClass("Dropped", [](KeyedUnarchiver&) { return std::shared_ptr<Object>(); });
    KeyedUnarchiver::registerClass("Raises", [](KeyedUnarchiver& coder) -> std::shared_ptr<Object> {
        coder.decodeObjectForKey("x");
        throw std::runtime_error("bad record");
    });
    Value array = classEntry("NSMutableArray");
    Data forms = handMadeArchive(
        {Value("$null"),
         Value(
             Dictionary{{"NS.objects", Value(Array{uid(3), uid(5), uid(7), uid(8), uid(0), uid(9), uid(11)})},
                        {"$class", uid(2)}}),
         array, Value(Dictionary{{"NS.string", Value("изменяемая")}, {"$class", uid(4)}}),
         classEntry("NSMutableString"),
         Value(Dictionary{{"NS.data", Value(Data::fromString("ab"))}, {"$class", uid(6)}}),
         classEntry("NSMutableData"), Value(Dictionary{{"$class", uid(10)}}),
         Value(Dictionary{{"NS.objects", Value(Array{uid(3)})}, {"$class", uid(12)}}),
         Value(Dictionary{{"NS.objects", Value(Array{})}, {"$class", uid(2)}}), classEntry("Dropped"),
         Value(Dictionary{
             {"NS.keys", Value(Array{uid(13)})}, {"NS.objects", Value(Array{uid(3)})}, {"$class", uid(14)}}),
         classEntry("NSSet"), Value(5), classEntry("NSMutableDictionary")},
        uid(1));
    auto back = KeyedUnarchiver::unarchiveObjectWithData(forms);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(Array{Value("изменяемая"), Value(Data::fromString("ab")), Value(),
                                 Value(Array{Value("изменяемая")}), Value(), Value(Array{}),
                                 Value(Dictionary{{"5", Value("изменяемая")}})}))
        << back->description();

    Testing::LogCapture logs;
    Data raising = handMadeArchive(
        {Value("$null"), Value(Dictionary{{"$class", uid(2)}}), classEntry("Raises")}, uid(1));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(raising));
    EXPECT_TRUE(logs.contains("bad record"));
}

} // namespace
