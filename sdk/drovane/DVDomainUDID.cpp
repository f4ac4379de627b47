#include "sdk/drovane/DVDomainUDID.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UUID.h"
#include "platform/system/Crypto.h"
#include "platform/system/Sysctl.h"
#include "platform/uikit/Pasteboard.h"

#include <mutex>

namespace {

constexpr const char* ModelHashKey = "SUUIDModelHashKey";
constexpr const char* OptOutKey = "SUUIDOptOutKey";
constexpr const char* SchemaVersionKey = "SUUIDSchemaVersionKey";
constexpr const char* TimeStampKey = "SUUIDTimeStampKey";
constexpr const char* OwnerKey = "SUUIDOwnerKey";
constexpr const char* IdentifierKey = "SUUIDIdentifierKey";
constexpr const char* LastAccessedKey = "SUUIDLastAccessedKey";

std::recursive_mutex& storeLock()
{
    static Foundation::NoDestructor<std::recursive_mutex> s_lock;
    return *s_lock;
}

std::optional<Foundation::Data> crypt(System::Crypto::Operation operation, const Foundation::Data& key,
                                      const Foundation::Data& input)
{
    auto result = System::Crypto::aesCrypt(operation, key, std::nullopt, input, true, false,
                                           input.length() + System::Crypto::AESBlockSize);
    if (!result.ok())
        return std::nullopt;
    return result.data;
}

Foundation::Data modelDigest()
{
    return System::Crypto::sha1(System::sysctlString("hw.machine").value_or("Unknown"));
}

bool isReservedKey(std::string_view key)
{
    return key == TimeStampKey || key == OwnerKey || key == OptOutKey || key == ModelHashKey ||
           key == SchemaVersionKey;
}

Foundation::Date dateOrDefault(const Foundation::Value& value, Foundation::Date fallback)
{
    return value.isDate() ? value.date() : fallback;
}

void clearSlot(int index)
{
    std::string name = DVDomainUDID::slotName(index);
    if (auto board = UIKit::Pasteboard::pasteboardWithName(name, false)) {
        Foundation::Array items = board->items();
        if (!items.empty()) {
            items[0].mutableDictionary().remove(DVDomainUDID::PasteboardType);
            board->setItems(items);
        }
    }
    UIKit::Pasteboard::removePasteboardWithName(name);
}

} // namespace

std::string DVDomainUDID::slotName(int index)
{
    return Foundation::format("org.domainudid-%d", index);
}

bool DVDomainUDID::isValidTopLevelDictionary(const Foundation::Dictionary& dictionary)
{
    if (dictionary.contains(TimeStampKey) && dictionary.contains(OwnerKey)) {
        if (dictionary.contains(OptOutKey) || dictionary[SchemaVersionKey].integerValue() > 1)
            return true;
        if (!dictionary[OwnerKey].isData())
            return false;
        for (const auto& [key, value] : dictionary) {
            if (isReservedKey(key))
                continue;
            if (!value.isDictionary() || !value.dictionary().contains(LastAccessedKey) ||
                !value.dictionary().contains(IdentifierKey))
                return false;
        }
        return true;
    }
    return dictionary[OptOutKey].boolValue();
}

std::optional<Foundation::Dictionary> DVDomainUDID::readSlot(int index)
{
    if (index < 0 || index >= SlotCount)
        return std::nullopt;
    auto board = UIKit::Pasteboard::pasteboardWithName(slotName(index), false);
    if (!board)
        return std::nullopt;
    auto data = board->dataForPasteboardType(PasteboardType);
    if (!data)
        return std::nullopt;
    auto value = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*data);
    if (value && value->isDictionary() && isValidTopLevelDictionary(value->dictionary()))
        return value->dictionary();
    Foundation::Array items = board->items();
    if (!items.empty()) {
        items[0].mutableDictionary().remove(PasteboardType);
        board->setItems(items);
    }
    return std::nullopt;
}

void DVDomainUDID::writeSlot(int index, const Foundation::Dictionary& dictionary)
{
    if (index < 0 || index >= SlotCount || !isValidTopLevelDictionary(dictionary))
        return;
    auto archive = Foundation::KeyedArchiver::archivedDataWithRootObject(dictionary);
    if (!archive)
        return;
    auto board = UIKit::Pasteboard::pasteboardWithName(slotName(index), true);
    board->setPersistent(true);
    board->setData(*archive, PasteboardType);
}

std::string DVDomainUDID::UDIDForDomain(const std::string& domain, const std::string& key)
{
    using Foundation::Date;
    using Foundation::Dictionary;
    using Foundation::Value;
    using Operation = System::Crypto::Operation;

    std::string identifier = DefaultIdentifier;
    Foundation::Data cryptKey = System::Crypto::sha1(domain + key).subdata(0, 16);
    auto owner = crypt(Operation::Encrypt, cryptKey, Foundation::Data::fromString(domain));
    if (!owner)
        return identifier;

    std::lock_guard lock(storeLock());
    std::optional<Dictionary> mostRecent;
    Date mostRecentDate = Date::distantPast();
    Date earliestDate = Date::distantFuture();
    int earliestIndex = 0;
    std::optional<int> firstFree;
    std::optional<int> ownerIndex;
    bool optedOut = false;
    for (int index = 0; index < SlotCount; ++index) {
        auto dictionary = readSlot(index);
        if (!dictionary) {
            if (!firstFree)
                firstFree = index;
            continue;
        }
        Date stamp = dateOrDefault((*dictionary)[TimeStampKey], Date::distantPast());
        if (stamp > mostRecentDate) {
            mostRecentDate = stamp;
            mostRecent = dictionary;
        }
        if (stamp < earliestDate) {
            earliestDate = stamp;
            earliestIndex = index;
        }
        if ((*dictionary)[OptOutKey].boolValue())
            optedOut = true;
        const Value& storedOwner = (*dictionary)[OwnerKey];
        if (storedOwner.isData() && storedOwner.data() == *owner)
            ownerIndex = index;
    }
    int slot = ownerIndex ? *ownerIndex : firstFree ? *firstFree : earliestIndex;

    Dictionary top = mostRecent.value_or(Dictionary{});
    if (optedOut)
        top.set(OptOutKey, true);
    if (mostRecent)
        writeSlot(slot, *mostRecent);

    Foundation::Data digest = modelDigest();
    const Value& storedDigest = top[ModelHashKey];
    if (storedDigest && !(storedDigest.isData() && storedDigest.data() == digest)) {
        // A new device model starts a new identifier, but never undoes the user's opt-out.
        bool keepOptOut = top[OptOutKey].boolValue();
        top.clear();
        if (keepOptOut)
            top.set(OptOutKey, true);
    }
    top.set(ModelHashKey, digest);

    if (top[OptOutKey].boolValue())
        return identifier;
    if (top[SchemaVersionKey].integerValue() >= 2)
        return identifier;

    // Dictionary keys are texts here: an owner's entry is keyed by its token in hex.
    std::string ownerName = owner->hexString();
    Dictionary entry = top[ownerName].dictionary();
    Date now = Date::now();
    entry.set(LastAccessedKey, now);
    top.set(TimeStampKey, now);
    top.set(OwnerKey, *owner);
    top.set(SchemaVersionKey, 1);

    if (const Value& stored = entry[IdentifierKey]; stored) {
        auto plain = stored.isData() ? crypt(Operation::Decrypt, cryptKey, stored.data()) : std::nullopt;
        if (plain) {
            top.set(ownerName, entry);
            writeSlot(slot, top);
            return plain->toString();
        }
        clearSlot(slot);
        return identifier;
    }
    std::string fresh = Foundation::UUID::create().UUIDString();
    auto sealed = crypt(Operation::Encrypt, cryptKey, Foundation::Data::fromString(fresh));
    if (!sealed)
        return identifier;
    entry.set(IdentifierKey, *sealed);
    top.set(ownerName, entry);
    writeSlot(slot, top);
    return fresh;
}

void DVDomainUDID::retrieveUDIDForDomain(const std::string& domain, const std::string& key,
                                         std::function<void(const std::string&)> completion)
{
    Dispatch::Queue::global(Dispatch::Priority::Background).async([domain, key, completion] {
        std::string identifier = UDIDForDomain(domain, key);
        if (completion)
            completion(identifier);
    });
}

bool DVDomainUDID::isOptedOut()
{
    std::lock_guard lock(storeLock());
    for (int index = 0; index < SlotCount; ++index)
        if (auto dictionary = readSlot(index); dictionary && (*dictionary)[OptOutKey].boolValue())
            return true;
    return false;
}
