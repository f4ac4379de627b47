// The device identifier the agent reports, kept outside the application's own storage in 64
// named persistent pasteboards ("org.domainudid-0" .. "org.domainudid-63") that every
// application using this store format shares. Each slot holds a keyed archive of one
// dictionary: the model digest, the opt-out switch, the schema version, the time of the last
// write, the last writer's owner token, and per owner (keyed by the owner token's lower-case
// hex text, since dictionary keys are texts) that owner's encrypted identifier.
// A reader copies the most recent dictionary into its own slot, so the identifier of a domain
// survives the application's reinstallation.
//
// The slot format is shared with other applications and stays as it is. Unlike the first
// design, an opted-out store stays opted out when the device model changes (the reset that
// a model change makes keeps the opt-out switch).
#pragma once

#include "platform/foundation/Dictionary.h"

#include <functional>
#include <optional>
#include <string>

class DVDomainUDID {
public:
    DVDomainUDID() = delete;

    static constexpr int SlotCount = 64;
    static constexpr const char* DefaultIdentifier = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* PasteboardType = "public.domainudid";

    static std::string UDIDForDomain(const std::string& domain, const std::string& key);
    // Computes on a background global queue and calls the completion there.
    static void retrieveUDIDForDomain(const std::string& domain, const std::string& key,
                                      std::function<void(const std::string&)> completion);
    static bool isOptedOut();

    // The slot's dictionary when it holds a valid one (an invalid one is removed); nothing for
    // an index outside 0 to 63.
    static std::optional<Foundation::Dictionary> readSlot(int index);
    // Writes a valid dictionary to the slot (made persistent); anything else writes nothing.
    static void writeSlot(int index, const Foundation::Dictionary& dictionary);
    static bool isValidTopLevelDictionary(const Foundation::Dictionary& dictionary);
    static std::string slotName(int index);
};
