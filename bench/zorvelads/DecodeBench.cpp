// BENCH zorvelads_decode: microseconds to decode one AdResponse of 50 units (the demo's banner
// and takeover units, each with an HTML frame and its event rules), through the SDK's decoder
// (AdResponse::parseAdResponse: the check against the schema, libavro's read, the units built)
// against libavro's bare avro_read_data of the same bytes with the schema parsed once (the goal
// is a ratio of at most 1.5).
#include "bench/common/BenchSupport.h"
#include "demo/zorvelads/AdProtocol.h"
#include "demo/zorvelads/AdServer.h"
#include "sdk/zorvelads/AdResponse.h"

#include <avro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    int64_t units = arguments.integer("units", 50, 1, "units in the answer");
    int64_t decodes = arguments.integer("decodes", 2000, 1, "decodes per run");
    arguments.check();

    std::vector<Demo::ZorvelAds::Unit> served;
    while (int64_t(served.size()) < units)
        for (const Demo::ZorvelAds::Unit& unit : Demo::ZorvelAds::AdServer::unitsFor(""))
            if (int64_t(served.size()) < units)
                served.push_back(unit);
    const std::string body = Demo::ZorvelAds::writeAdResponse(served, {});
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());

    // The baseline reads with a schema parsed once from the demo's own text of the protocol,
    // which describes the same binary form.
    avro_schema_t schema = nullptr;
    std::string schemaText = Demo::ZorvelAds::responseSchemaText();
    if (avro_schema_from_json_length(schemaText.data(), schemaText.size(), &schema) != 0) {
        std::fprintf(stderr, "the schema did not parse: %s\n", avro_strerror());
        return 1;
    }
    auto decodeOurs = [&] {
        auto start = Bench::SteadyClock::now();
        for (int64_t round = 0; round < decodes; ++round) {
            auto decoded = std::make_shared<AdResponse>()->parseAdResponse(bytes, body.size());
            if (!decoded || int64_t(decoded->size()) != units)
                std::abort();
        }
        return Bench::seconds(start) * 1e6 / double(decodes);
    };
    auto decodeBare = [&] {
        auto start = Bench::SteadyClock::now();
        for (int64_t round = 0; round < decodes; ++round) {
            avro_reader_t reader = avro_reader_memory(body.data(), int64_t(body.size()));
            avro_datum_t datum = nullptr;
            if (avro_read_data(reader, schema, schema, &datum) != 0)
                std::abort();
            avro_datum_decref(datum);
            avro_reader_free(reader);
        }
        return Bench::seconds(start) * 1e6 / double(decodes);
    };
    Bench::Comparison comparison = Bench::compare(runs, decodeOurs, decodeBare);
    Bench::report({.name = "zorvelads_decode",
                   .baselineName = "avro_read_data",
                   .unit = "us",
                   .peakRssMb = Bench::peakRssMb(),
                   .extras = {{"bytes", double(body.size())}}},
                  comparison);
    avro_schema_decref(schema);
    return 0;
}
