#include "sdk/zorvelads/AdResponse.h"

#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

using ZorvelAdSchemas::Name;

namespace {

// Reads the records of one answer; the first missing field is kept with its message, and a
// reader that has one builds nothing more.
class Reader {
public:
    const char* missing() const { return m_missing; }

    std::shared_ptr<ZorvelAdUnit> unit(avro_datum_t record)
    {
        auto unit = std::make_shared<ZorvelAdUnit>();
        unit->setAdSpace(text(record, "adSpace", "adSpaceDatum is not present"));
        unit->setExpiration(number(Avro::longField(record, "expiration"), "expiration is not present"));
        if (avro_datum_t frames = Avro::field(record, "adFrames"))
            for (avro_datum_t each : Avro::elements(frames))
                if (each && !m_missing)
                    unit->addAdFrame(frame(each));
        unit->setCombinable(number(Avro::intField(record, "combinable"), "combinable is not present"));
        unit->setGroupId(text(record, "groupId", "groupid is not present"));
        unit->setIdHash(text(record, "idHash", "idHash is not present"));
        unit->setServeTime(number(Avro::longField(record, "serveTime"), "serveTime is not present"));
        unit->setNewCap(number(Avro::intField(record, "newCap"), "newCap is not present"));
        unit->setPrevCap(number(Avro::intField(record, "previousCap"), "newCap is not present"));
        unit->setPrevCapType(number(Avro::intField(record, "previousCapType"), "newCap is not present"));
        unit->setExpirationTime(
            number(Avro::longField(record, "expirationTime"), "expirationTime is not present"));
        return m_missing ? nullptr : unit;
    }

private:
    template <class T> T number(std::optional<T> value, const char* message)
    {
        if (!value && !m_missing)
            m_missing = message;
        return value.value_or(T());
    }

    std::string text(avro_datum_t record, const char* name, const char* message)
    {
        const char* value = Avro::stringField(record, name);
        if (!value && !m_missing)
            m_missing = message;
        return value ? value : "";
    }

    std::shared_ptr<ZorvelAdSpaceLayout> layout(avro_datum_t record)
    {
        auto layout = std::make_shared<ZorvelAdSpaceLayout>();
        layout->setAdWidth(number(Avro::intField(record, "adWidth"), "ad space width is not present"));
        layout->setAdHeight(number(Avro::intField(record, "adHeight"), "ad space height is not present"));
        layout->setFix(text(record, "fix", "fix is not present"));
        layout->setFormat(text(record, "format", "format is not present"));
        layout->setAlignment(text(record, "alignment", "alignment is not present"));
        return layout;
    }

    std::shared_ptr<ZorvelAdFrame> frame(avro_datum_t record)
    {
        auto frame = std::make_shared<ZorvelAdFrame>();
        frame->setBinding(number(Avro::intField(record, "binding"), "binding is not present"));
        frame->setAdLogGUID(text(record, "adGuid", "adLogGUID is not present"));
        frame->setDisplay(text(record, "display", "display is not present"));
        frame->setContent(text(record, "content", "content is not present"));
        if (avro_datum_t layoutRecord = Avro::field(record, "adSpaceLayout"))
            frame->setAdSpaceLayout(layout(layoutRecord));
        ZorvelAdFrame::Callbacks callbacks;
        if (avro_datum_t rules = Avro::field(record, "callbacks"))
            for (avro_datum_t rule : Avro::elements(rules)) {
                if (!rule)
                    continue;
                std::string event = text(rule, "event", "event is not present");
                std::vector<std::string> actions;
                if (avro_datum_t list = Avro::field(rule, "actions"))
                    for (avro_datum_t action : Avro::elements(list)) {
                        char* value = nullptr;
                        if (action && is_avro_string(action) && avro_string_get(action, &value) == 0 && value)
                            actions.emplace_back(value);
                    }
                auto callback = std::make_shared<ZorvelAdCallback>();
                callback->setEvent(event);
                callback->setActions(std::move(actions));
                // A later rule for the same event replaces an earlier one.
                callbacks[event] = std::move(callback);
            }
        frame->setAdCallbacks(std::move(callbacks));
        return frame;
    }

    const char* m_missing = nullptr;
};

} // namespace

bool AdResponse::initSchema()
{
    if (m_schemaReady)
        return true;
    m_schemaReady =
        ZorvelAdSchemas::parseInOrder({{Name::AdResponse, "Unable to parse ad response schema"},
                                       {Name::AdUnit, "Unable to parse ad unit schema"},
                                       {Name::AdFrame, "Unable to parse ad frame schema"},
                                       {Name::Callback, "Unable to parse callback schema"},
                                       {Name::AdSpaceLayout, "Unable to parse ad space layout schema"}},
                                      "Successfully parsed ad response schema");
    return m_schemaReady;
}

std::optional<AdResponse::Units> AdResponse::parseAdResponse(const uint8_t* bytes, size_t size)
{
    if (!initSchema())
        return std::nullopt;
    std::string error;
    Avro::Datum response = Avro::decode(ZorvelAdSchemas::schema(Name::AdResponse), bytes, size, &error);
    if (!response) {
        ZorvelAdsLog::debug("Unable to decode ad response: %@", error);
        return std::nullopt;
    }
    if (avro_datum_t errors = Avro::field(response.get(), "errors"))
        for (avro_datum_t text : Avro::elements(errors)) {
            char* message = nullptr;
            if (text && is_avro_string(text) && avro_string_get(text, &message) == 0)
                ZorvelAdsLog::debug("Error in AdRequest: [%s]", message);
        }
    Units units;
    avro_datum_t list = Avro::field(response.get(), "adUnits");
    if (!list)
        return units;
    std::vector<avro_datum_t> records = Avro::elements(list);
    ZorvelAdsLog::debug("Number of adunits %d", int32_t(records.size()));
    Reader reader;
    for (avro_datum_t record : records) {
        if (!record)
            continue;
        std::shared_ptr<ZorvelAdUnit> unit = reader.unit(record);
        if (!unit) {
            ZorvelAdsLog::debug("%s", reader.missing());
            return std::nullopt;
        }
        units.push_back(std::move(unit));
    }
    return units;
}
