#include "demo/zorvelads/AdProtocol.h"

#include <avro.h>
#include <zlib.h>

#include <cstring>
#include <memory>

namespace Demo::ZorvelAds {

namespace {

// The protocol as the demo knows it (namespace "com.zorvel.adServer.networking.protocol.v5").
constexpr const char* RequestSchema = R"({"type":"record","name":"AdRequest",
"namespace":"com.zorvel.adServer.networking.protocol.v5","fields":[
{"name":"apiKey","type":"string"},{"name":"agentVersion","type":"string"},
{"name":"adSpaceName","type":"string"},{"name":"sessionId","type":"long"},
{"name":"adReportedIds","type":{"type":"array","items":{"type":"record","name":"AdReportedId",
  "fields":[{"name":"type","type":"int"},{"name":"id","type":"bytes"}]}}},
{"name":"location","type":{"type":"record","name":"Location",
  "fields":[{"name":"lat","type":"float"},{"name":"lon","type":"float"}]}},
{"name":"testDevice","type":"boolean"},{"name":"bindings","type":{"type":"array","items":"int"}},
{"name":"adViewContainer","type":{"type":"record","name":"AdViewContainer","fields":[
  {"name":"viewWidth","type":"int"},{"name":"viewHeight","type":"int"},
  {"name":"screenWidth","type":"int"},{"name":"screenHeight","type":"int"}]}},
{"name":"locale","type":"string"},{"name":"timezone","type":"string"},
{"name":"osVersion","type":"string"},{"name":"devicePlatform","type":"string"},
{"name":"testAds","type":{"type":"record","name":"TestAds","fields":[{"name":"adspacePlacement","type":"int"}]}},
{"name":"keywords","type":{"type":"map","values":"string"}},
{"name":"refresh","type":"boolean"},{"name":"canDoSKAppStore","type":"boolean"},
{"name":"networkStatus","type":"int"},
{"name":"frequencyCapInfos","type":{"type":"array","items":{"type":"record","name":"FrequencyCapInfo","fields":[
  {"name":"idHash","type":"string"},{"name":"serveTime","type":"long"},{"name":"expirationTime","type":"long"},
  {"name":"views","type":"int"},{"name":"newCap","type":"int"},{"name":"previousCap","type":"int"},
  {"name":"previousCapType","type":"int"}]}}}]})";

constexpr const char* ResponseSchema = R"({"type":"record","name":"AdResponse",
"namespace":"com.zorvel.adServer.networking.protocol.v5","fields":[
{"name":"adUnits","type":{"type":"array","items":{"type":"record","name":"AdUnit","fields":[
  {"name":"adSpace","type":"string"},{"name":"expiration","type":"long"},
  {"name":"adFrames","type":{"type":"array","items":{"type":"record","name":"AdFrame","fields":[
    {"name":"binding","type":"int"},{"name":"display","type":"string"},{"name":"content","type":"string"},
    {"name":"adSpaceLayout","type":{"type":"record","name":"AdSpaceLayout","fields":[
      {"name":"adWidth","type":"int"},{"name":"adHeight","type":"int"},{"name":"fix","type":"string"},
      {"name":"format","type":"string"},{"name":"alignment","type":"string"}]}},
    {"name":"callbacks","type":{"type":"array","items":{"type":"record","name":"Callback","fields":[
      {"name":"event","type":"string"},{"name":"actions","type":{"type":"array","items":"string"}}]}}},
    {"name":"adGuid","type":"string"}]}}},
  {"name":"combinable","type":"int"},{"name":"groupId","type":"string"},{"name":"idHash","type":"string"},
  {"name":"serveTime","type":"long"},{"name":"newCap","type":"int"},{"name":"previousCap","type":"int"},
  {"name":"previousCapType","type":"int"},{"name":"expirationTime","type":"long"}]}}},
{"name":"errors","type":{"type":"array","items":"string"}}]})";

constexpr const char* LogRequestSchema = R"({"type":"record","name":"SdkLogRequest",
"namespace":"com.zorvel.adServer.networking.protocol.v1","fields":[
{"name":"apiKey","type":"string"},
{"name":"adReportedIds","type":{"type":"array","items":{"type":"record","name":"AdReportedId",
  "fields":[{"name":"type","type":"int"},{"name":"id","type":"bytes"}]}}},
{"name":"sdkAdLogs","type":{"type":"array","items":{"type":"record","name":"SdkAdLog","fields":[
  {"name":"sessionId","type":"long"},{"name":"adLogGUID","type":"string"},
  {"name":"sdkAdEvents","type":{"type":"array","items":{"type":"record","name":"SdkAdEvent","fields":[
    {"name":"type","type":"string"},{"name":"params","type":{"type":"map","values":"string"}},
    {"name":"timeOffset","type":"long"}]}}}]}}},
{"name":"agentTimestamp","type":"long"},{"name":"testDevice","type":"boolean"}]})";

constexpr const char* LogResponseSchema = R"({"type":"record","name":"SdkLogResponse",
"namespace":"com.zorvel.adServer.networking.protocol.v1","fields":[
{"name":"result","type":"string"},{"name":"errors","type":{"type":"array","items":"string"}}]})";

// A schema, its generic class and one value of it, released together.
class Generic {
public:
    explicit Generic(const char* schemaText)
    {
        if (avro_schema_from_json_length(schemaText, strlen(schemaText), &m_schema) != 0)
            return;
        m_class = avro_generic_class_from_schema(m_schema);
        if (m_class && avro_generic_value_new(m_class, &m_value) == 0)
            m_ready = true;
    }
    ~Generic()
    {
        if (m_ready)
            avro_value_decref(&m_value);
        if (m_class)
            avro_value_iface_decref(m_class);
        if (m_schema)
            avro_schema_decref(m_schema);
    }
    Generic(const Generic&) = delete;
    Generic& operator=(const Generic&) = delete;

    bool ready() const { return m_ready; }
    avro_value_t& value() { return m_value; }

private:
    avro_schema_t m_schema = nullptr;
    avro_value_iface_t* m_class = nullptr;
    avro_value_t m_value{};
    bool m_ready = false;
};

avro_value_t child(avro_value_t& record, const char* name)
{
    avro_value_t field{};
    avro_value_get_by_name(&record, name, &field, nullptr);
    return field;
}

std::string text(avro_value_t& record, const char* name)
{
    avro_value_t field = child(record, name);
    const char* value = nullptr;
    size_t size = 0;
    if (avro_value_get_string(&field, &value, &size) != 0 || !value || size == 0)
        return {};
    return std::string(value, size - 1);
}

int32_t int32(avro_value_t& record, const char* name)
{
    avro_value_t field = child(record, name);
    int32_t value = 0;
    avro_value_get_int(&field, &value);
    return value;
}

int64_t int64(avro_value_t& record, const char* name)
{
    avro_value_t field = child(record, name);
    int64_t value = 0;
    avro_value_get_long(&field, &value);
    return value;
}

bool boolean(avro_value_t& record, const char* name)
{
    avro_value_t field = child(record, name);
    int value = 0;
    avro_value_get_boolean(&field, &value);
    return value != 0;
}

float real(avro_value_t& record, const char* name)
{
    avro_value_t field = child(record, name);
    float value = 0;
    avro_value_get_float(&field, &value);
    return value;
}

size_t countOf(avro_value_t& list)
{
    size_t count = 0;
    avro_value_get_size(&list, &count);
    return count;
}

void setText(avro_value_t& record, const char* name, const std::string& value)
{
    avro_value_t field = child(record, name);
    avro_value_set_string_len(&field, value.c_str(), value.size() + 1);
}

void setInt(avro_value_t& record, const char* name, int32_t value)
{
    avro_value_t field = child(record, name);
    avro_value_set_int(&field, value);
}

void setLong(avro_value_t& record, const char* name, int64_t value)
{
    avro_value_t field = child(record, name);
    avro_value_set_long(&field, value);
}

avro_value_t appended(avro_value_t& list)
{
    avro_value_t element{};
    avro_value_append(&list, &element, nullptr);
    return element;
}

// Reads one value of the schema from the body; false, with libavro's reason, when it cannot.
bool readInto(Generic& generic, const std::string& body, std::string* error)
{
    avro_reader_t reader = avro_reader_memory(body.data(), int64_t(body.size()));
    bool read = generic.ready() && reader && avro_value_read(reader, &generic.value()) == 0;
    if (reader)
        avro_reader_free(reader);
    if (!read && error)
        *error = avro_strerror();
    return read;
}

avro_value_t element(avro_value_t& list, size_t index, const char** key = nullptr)
{
    avro_value_t item{};
    avro_value_get_by_index(&list, index, &item, key);
    return item;
}

std::vector<std::pair<int32_t, std::string>> reportedIds(avro_value_t& record)
{
    std::vector<std::pair<int32_t, std::string>> identifiers;
    avro_value_t ids = child(record, "adReportedIds");
    for (size_t index = 0; index < countOf(ids); ++index) {
        avro_value_t id = element(ids, index);
        avro_value_t bytes = child(id, "id");
        const void* raw = nullptr;
        size_t size = 0;
        avro_value_get_bytes(&bytes, &raw, &size);
        identifiers.emplace_back(int32(id, "type"),
                                 raw ? std::string(static_cast<const char*>(raw), size) : std::string());
    }
    return identifiers;
}

std::vector<std::pair<std::string, std::string>> stringMap(avro_value_t& map)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t index = 0; index < countOf(map); ++index) {
        const char* key = nullptr;
        avro_value_t entry = element(map, index, &key);
        const char* word = nullptr;
        size_t size = 0;
        avro_value_get_string(&entry, &word, &size);
        entries.emplace_back(key ? key : "", word && size ? std::string(word, size - 1) : std::string());
    }
    return entries;
}

// The value in Avro binary; empty when it cannot be written.
std::string written(avro_value_t& value)
{
    size_t size = 0;
    if (avro_value_sizeof(&value, &size) != 0)
        return {};
    std::string bytes(size, '\0');
    avro_writer_t writer = avro_writer_memory(bytes.data(), int64_t(bytes.size()));
    bool done = writer && avro_value_write(writer, &value) == 0;
    if (writer)
        avro_writer_free(writer);
    return done ? bytes : std::string();
}

void appendTexts(avro_value_t& list, const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        avro_value_t entry = appended(list);
        avro_value_set_string_len(&entry, text.c_str(), text.size() + 1);
    }
}

} // namespace

std::optional<LogUpload> readLogUpload(const std::string& body, std::string* error)
{
    Generic request(LogRequestSchema);
    if (!readInto(request, body, error))
        return std::nullopt;
    avro_value_t& value = request.value();
    LogUpload upload;
    upload.apiKey = text(value, "apiKey");
    upload.adReportedIds = reportedIds(value);
    avro_value_t logs = child(value, "sdkAdLogs");
    for (size_t index = 0; index < countOf(logs); ++index) {
        avro_value_t log = element(logs, index);
        AdLog entry{int64(log, "sessionId"), text(log, "adLogGUID"), {}};
        avro_value_t events = child(log, "sdkAdEvents");
        for (size_t at = 0; at < countOf(events); ++at) {
            avro_value_t event = element(events, at);
            avro_value_t params = child(event, "params");
            entry.events.push_back({text(event, "type"), stringMap(params), int64(event, "timeOffset")});
        }
        upload.logs.push_back(std::move(entry));
    }
    upload.agentTimestamp = int64(value, "agentTimestamp");
    upload.testDevice = boolean(value, "testDevice");
    return upload;
}

std::string writeLogAnswer(const std::string& result, const std::vector<std::string>& errors)
{
    Generic answer(LogResponseSchema);
    if (!answer.ready())
        return {};
    setText(answer.value(), "result", result);
    avro_value_t list = child(answer.value(), "errors");
    appendTexts(list, errors);
    return written(answer.value());
}

std::optional<AdRequestFields> readAdRequest(const std::string& body, std::string* error)
{
    Generic request(RequestSchema);
    if (!readInto(request, body, error))
        return std::nullopt;
    avro_value_t& value = request.value();
    AdRequestFields fields;
    fields.apiKey = text(value, "apiKey");
    fields.agentVersion = text(value, "agentVersion");
    fields.adSpaceName = text(value, "adSpaceName");
    fields.sessionId = int64(value, "sessionId");
    fields.adReportedIds = reportedIds(value);
    avro_value_t location = child(value, "location");
    fields.lat = real(location, "lat");
    fields.lon = real(location, "lon");
    fields.testDevice = boolean(value, "testDevice");
    avro_value_t bindings = child(value, "bindings");
    for (size_t index = 0; index < countOf(bindings); ++index) {
        avro_value_t binding{};
        int32_t number = 0;
        avro_value_get_by_index(&bindings, index, &binding, nullptr);
        avro_value_get_int(&binding, &number);
        fields.bindings.push_back(number);
    }
    avro_value_t container = child(value, "adViewContainer");
    fields.viewWidth = int32(container, "viewWidth");
    fields.viewHeight = int32(container, "viewHeight");
    fields.screenWidth = int32(container, "screenWidth");
    fields.screenHeight = int32(container, "screenHeight");
    fields.locale = text(value, "locale");
    fields.timezone = text(value, "timezone");
    fields.osVersion = text(value, "osVersion");
    fields.devicePlatform = text(value, "devicePlatform");
    avro_value_t testAds = child(value, "testAds");
    fields.adspacePlacement = int32(testAds, "adspacePlacement");
    avro_value_t keywords = child(value, "keywords");
    fields.keywords = stringMap(keywords);
    fields.refresh = boolean(value, "refresh");
    fields.canDoSKAppStore = boolean(value, "canDoSKAppStore");
    fields.networkStatus = int32(value, "networkStatus");
    avro_value_t caps = child(value, "frequencyCapInfos");
    for (size_t index = 0; index < countOf(caps); ++index) {
        avro_value_t cap{};
        avro_value_get_by_index(&caps, index, &cap, nullptr);
        fields.frequencyCapInfos.push_back(
            {text(cap, "idHash"), int64(cap, "serveTime"), int64(cap, "expirationTime"), int32(cap, "views"),
             int32(cap, "newCap"), int32(cap, "previousCap"), int32(cap, "previousCapType")});
    }
    return fields;
}

std::string writeAdResponse(const std::vector<Unit>& units, const std::vector<std::string>& errors)
{
    Generic response(ResponseSchema);
    if (!response.ready())
        return {};
    avro_value_t& value = response.value();
    avro_value_t list = child(value, "adUnits");
    for (const Unit& unit : units) {
        avro_value_t record = appended(list);
        setText(record, "adSpace", unit.adSpace);
        setLong(record, "expiration", unit.expiration);
        avro_value_t frames = child(record, "adFrames");
        for (const Frame& frame : unit.frames) {
            avro_value_t each = appended(frames);
            setInt(each, "binding", frame.binding);
            setText(each, "display", frame.display);
            setText(each, "content", frame.content);
            avro_value_t layout = child(each, "adSpaceLayout");
            setInt(layout, "adWidth", frame.adWidth);
            setInt(layout, "adHeight", frame.adHeight);
            setText(layout, "fix", frame.fix);
            setText(layout, "format", frame.format);
            setText(layout, "alignment", frame.alignment);
            avro_value_t rules = child(each, "callbacks");
            for (const Callback& callback : frame.callbacks) {
                avro_value_t rule = appended(rules);
                setText(rule, "event", callback.event);
                avro_value_t actions = child(rule, "actions");
                for (const std::string& action : callback.actions) {
                    avro_value_t entry = appended(actions);
                    avro_value_set_string_len(&entry, action.c_str(), action.size() + 1);
                }
            }
            setText(each, "adGuid", frame.adGuid);
        }
        setInt(record, "combinable", unit.combinable);
        setText(record, "groupId", unit.groupId);
        setText(record, "idHash", unit.idHash);
        setLong(record, "serveTime", unit.serveTime);
        setInt(record, "newCap", unit.newCap);
        setInt(record, "previousCap", unit.previousCap);
        setInt(record, "previousCapType", unit.previousCapType);
        setLong(record, "expirationTime", unit.expirationTime);
    }
    avro_value_t errorList = child(value, "errors");
    appendTexts(errorList, errors);
    return written(value);
}

std::string responseSchemaText()
{
    return ResponseSchema;
}

std::string checksumHeader(const std::string& body)
{
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return std::to_string(int32_t(uint32_t(crc)));
}

} // namespace Demo::ZorvelAds
