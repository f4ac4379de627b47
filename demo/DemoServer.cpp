#include "demo/DemoServer.h"

#include "demo/Archive.h"
#include "demo/Certificates.h"
#include "demo/Dates.h"
#include "demo/Documents.h"
#include "demo/Pages.h"
#include "demo/PngImage.h"
#include "demo/Random.h"
#include "demo/SharedPort.h"
#include "demo/VideoFile.h"
#include "demo/VideoSite.h"
#include "demo/bekloft/Service.h"
#include "demo/cadrelle/NetworkServer.h"
#include "demo/drovane/Collector.h"
#include "demo/hvx/AdServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "demo/zorvel/Collector.h"
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/TemporaryFolder.h"
#include "platform/network/HostTable.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace Demo {

namespace {

constexpr const char* Host = "127.0.0.1";
constexpr const char* JsonType = "application/json; charset=utf-8";
constexpr const char* HtmlType = "text/html; charset=utf-8";
constexpr const char* TextType = "text/plain; charset=utf-8";
constexpr size_t ChunkLength = size_t(64) * 1024;
// The stat data set is a fifth of the main one.
constexpr int StatShare = 5;

// One byte range of a "Range" header, read as RFC 7233 says for a file of `size` bytes. Several
// ranges, other units and text that is no range are answered with the whole file.
struct ByteRange {
    enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
    uint64_t first = 0;
    uint64_t last = 0;

    static ByteRange parse(std::string_view header, uint64_t size)
    {
        constexpr std::string_view unit = "bytes=";
        if (header.substr(0, unit.size()) != unit)
            return {};
        std::string_view spec = header.substr(unit.size());
        size_t dash = spec.find('-');
        if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
            return {};
        std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
        if (from.empty()) {
            std::optional<int64_t> suffix = Foundation::exactIntegerValue(to);
            if (!suffix || *suffix < 0)
                return {};
            if (*suffix == 0 || size == 0)
                return {Unsatisfiable};
            return {Part, size - std::min<uint64_t>(size, uint64_t(*suffix)), size - 1};
        }
        std::optional<int64_t> first = Foundation::exactIntegerValue(from);
        std::optional<int64_t> last =
            to.empty() ? std::optional<int64_t>(INT64_MAX) : Foundation::exactIntegerValue(to);
        if (!first || !last || *first < 0 || *last < *first)
            return {};
        if (uint64_t(*first) >= size)
            return {Unsatisfiable};
        return {Part, uint64_t(*first), std::min<uint64_t>(uint64_t(*last), size - 1)};
    }
};

std::optional<std::string> makeDataDir(const std::string& wanted, std::string* error)
{
    std::error_code code;
    if (!wanted.empty()) {
        std::filesystem::create_directories(wanted, code);
        if (code) {
            *error = "could not create " + wanted + ": " + code.message();
            return std::nullopt;
        }
        return wanted;
    }
    std::optional<std::string> made = Foundation::makeTemporaryFolder("kelmora-demo");
    if (!made)
        *error = "could not create a temporary folder for its data";
    return made;
}

uint64_t responseBytes(const httplib::Request& request, const httplib::Response& response)
{
    if (request.method == "HEAD")
        return 0;
    std::optional<int64_t> length =
        Foundation::exactIntegerValue(response.get_header_value("Content-Length"));
    return length ? uint64_t(*length) : response.body.size();
}

// Routes a POST whose body is not looked at. A request without "Content-Length" or
// "Transfer-Encoding" has no body (RFC 7230), but the library would wait for one until its read
// time-out; reading through the content reader only when a body is announced avoids that.
template <class Handler> void postWithoutBody(httplib::Server& server, const char* pattern, Handler handler)
{
    server.Post(pattern, [handler](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& read) {
        if (request.has_header("Content-Length") || request.has_header("Transfer-Encoding"))
            read([](const char*, size_t) { return true; });
        handler(request, response);
    });
}

// A network's name as the switches take it: a word of letters, digits, "_" and "-".
bool isNetworkName(std::string_view name)
{
    return !name.empty() && name.size() <= 40 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
               std::string_view::npos;
}

// What the "/_demo/ad_networks" switch takes, as its refusal says.
constexpr const char* NetworksSwitchTakes =
    "ipad=NAME, iphone=NAME and fullscreen=NAME (any of the three) joined by \"&\", each NAME a word of "
    "letters, digits, \"_\" and \"-\", or nothing for the networks the server started with";

// `networks` changed by the "/_demo/ad_networks" switch's body, "ipad=NAME&iphone=NAME&
// fullscreen=NAME" with any of the three pairs; nothing when a pair names no family or no
// network.
std::optional<AdNetworks> changedNetworks(const std::string& body, AdNetworks networks)
{
    for (const std::string& pair : Foundation::componentsSeparatedByString(body, "&")) {
        size_t equals = pair.find('=');
        std::string key = pair.substr(0, equals);
        std::string name = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
        std::string* slot = key == "ipad"         ? &networks.ipad
                            : key == "iphone"     ? &networks.iphone
                            : key == "fullscreen" ? &networks.fullScreen
                                                  : nullptr;
        if (!slot || !isNetworkName(name))
            return std::nullopt;
        *slot = name;
    }
    return networks;
}

// The peers, one per SDK, in the order their routes are registered: a new SDK's peer is one
// line here.
std::vector<std::unique_ptr<Peer>> makePeers()
{
    std::vector<std::unique_ptr<Peer>> peers;
    peers.push_back(std::make_unique<Analytics::Collector>());
    peers.push_back(std::make_unique<Performance::Collector>());
    peers.push_back(std::make_unique<Ads::AdServer>());
    peers.push_back(std::make_unique<Beta::Service>());
    peers.push_back(std::make_unique<Promotion::PromotionServer>());
    peers.push_back(std::make_unique<Cadrelle::NetworkServer>());
    peers.push_back(std::make_unique<ZorvelAds::AdServer>());
    return peers;
}

} // namespace

struct DemoServer::Impl {
    struct Published {
        std::string archive;
        std::string lastModified;
    };
    struct DataSet {
        std::string fileName;
        std::unique_ptr<Catalogue> catalogue;
        std::shared_ptr<const Published> published;
    };

    Options options;
    Addresses addresses;
    uint16_t port = 0;
    uint16_t tlsPort = 0;
    std::string dataDir;
    bool ownsDataDir = false; // made here, removed at the stop
    DataSet main{"data_ru.zip", nullptr, nullptr};
    DataSet stat{"data_stat.zip", nullptr, nullptr};
    std::string settings; // under `mutex`: the ad networks switch rewrites it
    AdNetworks networks;
    std::string alerts;
    std::vector<std::string> mappedNames; // in the host table while the server runs

    std::mutex publishing; // one change of the data at a time
    mutable std::mutex mutex;
    int revision = 0;
    std::string reportPage; // what "/_demo/report_problem" set; empty: the generated page

    std::vector<std::unique_ptr<Peer>> peers = makePeers();

    std::unique_ptr<httplib::Server> plain;
    std::unique_ptr<httplib::SSLServer> secure;
    std::thread plainThread;
    std::thread secureThread;
    // With Options::tlsOnPlainPort: the port clients reach both listeners at.
    SharedPort shared;
    bool sharing = false;
    std::string caPEM; // the CA file's text, for "/_demo/ca.pem"
    bool running = false;

    const Catalogue* catalogues[2] = {nullptr, nullptr};

    int64_t lastModifiedSeconds(const DataSet& set, int rev) const
    {
        // The date follows the catalogue alone (its seed, its size, the data set and the revision),
        // not the server's address: a server started again on the same data announces the archive
        // a client already has, so the client does not download and import it again.
        uint64_t digest = Random::hash(std::to_string(options.seed) + "|" + std::to_string(options.shows) +
                                       "|" + set.fileName);
        return Dates::CatalogueEpoch + int64_t(10) * 3600 + int64_t(digest % (uint64_t(90) * 86400)) +
               int64_t(rev) * 3600;
    }

    // Builds and publishes both archives for revision `rev`; the caller holds `publishing`.
    bool publish(int rev, std::string* error)
    {
        std::shared_ptr<const Published> built[2];
        DataSet* sets[2] = {&main, &stat};
        for (int i = 0; i < 2; ++i) {
            const Catalogue& catalogue = *sets[i]->catalogue;
            int64_t modified = lastModifiedSeconds(*sets[i], rev);
            std::optional<std::string> bytes =
                Archive::write(dataDir + "/" + sets[i]->fileName,
                               {{"cats.json", Documents::categories(catalogue)},
                                {"tv_lite.json", Documents::showList(catalogue, addresses.baseURL)},
                                {"news_tv.json", Documents::news(catalogue, rev)}},
                               modified);
            if (!bytes) {
                if (error)
                    *error = "could not write " + dataDir + "/" + sets[i]->fileName;
                return false;
            }
            built[i] =
                std::make_shared<const Published>(Published{std::move(*bytes), Dates::httpDate(modified)});
        }
        std::lock_guard<std::mutex> lock(mutex);
        main.published = built[0];
        stat.published = built[1];
        revision = rev;
        return true;
    }

    const Catalogue::Show* findShow(int64_t id) const
    {
        for (const Catalogue* catalogue : catalogues)
            if (const Catalogue::Show* show = catalogue->show(id))
                return show;
        return nullptr;
    }

    static void notFound(httplib::Response& response)
    {
        response.status = 404;
        response.set_content("Not Found", TextType);
    }

    void serveArchive(const httplib::Request& request, httplib::Response& response)
    {
        std::shared_ptr<const Published> published;
        {
            std::lock_guard<std::mutex> lock(mutex);
            published = request.matches[1] == "data_ru" ? main.published : stat.published;
        }
        response.set_header("Last-Modified", published->lastModified);
        response.set_content(published->archive, "application/zip");
    }

    void serveDetails(const httplib::Request& request, httplib::Response& response, bool episode)
    {
        std::optional<std::string> document;
        if (episode) {
            std::optional<int64_t> show = Foundation::exactIntegerValue(request.get_param_value("h"));
            std::optional<int64_t> season = Foundation::exactIntegerValue(request.get_param_value("u"));
            std::optional<int64_t> number = Foundation::exactIntegerValue(request.get_param_value("y"));
            for (const Catalogue* catalogue : catalogues)
                if (show && season && number && !document)
                    document = Documents::episodeDetails(*catalogue, *show, int(*season), int(*number));
        } else {
            std::optional<int64_t> show = Foundation::exactIntegerValue(request.get_param_value("id"));
            std::optional<int64_t> season = Foundation::exactIntegerValue(request.get_param_value("season"));
            for (const Catalogue* catalogue : catalogues)
                if (show && season && !document)
                    document = Documents::showDetails(*catalogue, addresses.baseURL, *show, int(*season));
        }
        if (!document)
            return notFound(response);
        response.set_content(*document, JsonType);
    }

    void serveImage(const httplib::Request& request, httplib::Response& response)
    {
        std::string kind = request.matches[1];
        const Catalogue::Show* show =
            findShow(Foundation::exactIntegerValue(std::string(request.matches[2])).value_or(-1));
        if (kind == "thumbs") {
            std::optional<int64_t> season = Foundation::exactIntegerValue(std::string(request.matches[3]));
            std::optional<int64_t> number = Foundation::exactIntegerValue(std::string(request.matches[4]));
            bool known = false;
            for (const Catalogue* catalogue : catalogues)
                known = known || (show && season && number &&
                                  catalogue->episode(show->id, int(*season), int(*number)));
            if (!known)
                return notFound(response);
            return response.set_content(PngImage::draw(160, 90, show->colour), "image/png");
        }
        if (!show)
            return notFound(response);
        if (kind == "posters")
            return response.set_content(PngImage::draw(120, 180, show->colour), "image/png");
        response.set_content(PngImage::draw(480, 160, show->colour), "image/png");
    }

    // Where the embed pages say the files are.
    const std::string& fileBase() const
    {
        return options.httpsFileAddresses ? addresses.tlsBaseURL : addresses.baseURL;
    }

    void serveEmbedPage(const httplib::Request& request, httplib::Response& response)
    {
        std::optional<VideoSite::Page> page;
        for (const Catalogue* catalogue : catalogues)
            if (!page)
                page = VideoSite::embedPage(*catalogue, fileBase(), request.get_param_value("oid"),
                                            request.get_param_value("id"), request.get_param_value("hash"));
        VideoSite::Page answer = page ? *page : VideoSite::missingPage();
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
    }

    void serveVideo(const httplib::Request& request, httplib::Response& response)
    {
        std::optional<int64_t> voiceOver = Foundation::exactIntegerValue(std::string(request.matches[1]));
        std::optional<VideoSite::File> file;
        for (const Catalogue* catalogue : catalogues)
            if (voiceOver && !file)
                file = VideoSite::file(*catalogue, *voiceOver, request.matches[2], request.matches[3]);
        if (!file)
            return notFound(response);
        auto video = std::make_shared<VideoFile>(file->size, file->durationSeconds);
        response.set_header("Accept-Ranges", "bytes");
        ByteRange range;
        if (request.has_header("Range"))
            range = ByteRange::parse(request.get_header_value("Range"), video->size());
        if (range.kind == ByteRange::Unsatisfiable) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(video->size()));
            return;
        }
        uint64_t first = 0, length = video->size();
        if (range.kind == ByteRange::Part) {
            first = range.first;
            length = range.last - range.first + 1;
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                     std::to_string(range.last) + "/" +
                                                     std::to_string(video->size()));
        }
        response.set_content_provider(size_t(length), "video/mp4",
                                      [video, first](size_t offset, size_t wanted, httplib::DataSink& sink) {
                                          std::string bytes =
                                              video->bytes(first + offset, std::min(wanted, ChunkLength));
                                          return sink.write(bytes.data(), bytes.size());
                                      });
    }

    void serveReportPage(const httplib::Request& request, httplib::Response& response)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!reportPage.empty())
                return response.set_content(reportPage, HtmlType);
        }
        std::string id = request.get_param_value("id");
        const Catalogue::Show* show = request.get_param_value("type") == "tv"
                                          ? findShow(Foundation::exactIntegerValue(id).value_or(-1))
                                          : nullptr;
        response.set_content(Pages::reportProblem(show ? show->title : "", id,
                                                  request.get_param_value("version"), request.target),
                             HtmlType);
    }

    // Publishes the next revision; nothing when the archives could not be written.
    std::optional<int> bump(std::string* error)
    {
        std::lock_guard<std::mutex> one(publishing);
        int rev;
        {
            std::lock_guard<std::mutex> lock(mutex);
            rev = revision + 1;
        }
        if (!publish(rev, error))
            return std::nullopt;
        return rev;
    }

    void serveBump(httplib::Response& response)
    {
        std::string error;
        if (!bump(&error)) {
            response.status = 500;
            return response.set_content(error, TextType);
        }
        std::lock_guard<std::mutex> lock(mutex);
        response.set_content("{\"revision\":" + std::to_string(revision) + ",\"last_modified\":\"" +
                                 main.published->lastModified + "\"}",
                             JsonType);
    }

    // Names `change(networks)` in the settings document from the next fetch on; answers the
    // networks now named, or nothing when `change` refused (and said why in `error`).
    template <class Change> std::optional<AdNetworks> changeNetworks(Change change)
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::optional<AdNetworks> changed = change(networks);
        if (!changed)
            return std::nullopt;
        networks = *changed;
        settings = Documents::settings(addresses.baseURL, options.useStatDataSet, networks);
        lock.unlock();
        Foundation::log("demo: ad networks ipad %s, iphone %s, fullscreen %s", changed->ipad, changed->iphone,
                        changed->fullScreen);
        return changed;
    }

    void serveNetworksSwitch(const httplib::Request& request, httplib::Response& response)
    {
        std::string body = Foundation::trim(request.body);
        std::optional<AdNetworks> changed = changeNetworks([&](const AdNetworks& current) {
            return body.empty() ? options.adNetworks : changedNetworks(body, current);
        });
        if (!changed)
            return refuseSwitch(response, NetworksSwitchTakes);
        // The names are words, so they stand in the JSON text as they are.
        response.set_content("{\"ipad_network\":\"" + changed->ipad + "\",\"iphone_network\":\"" +
                                 changed->iphone + "\",\"fullscreen_network\":\"" + changed->fullScreen +
                                 "\"}",
                             JsonType);
    }

    // The port the client of a request came in on: the shared port for a connection relayed
    // through it, else the listener's own.
    int arrivalPort(const httplib::Request& request) const
    {
        std::optional<uint16_t> relayed = sharing ? shared.arrivalPort(request.remote_port) : std::nullopt;
        return relayed ? int(*relayed) : request.local_port;
    }

    void configure(httplib::Server& server, bool overTLS)
    {
        server.set_write_timeout(30);
        server.set_payload_max_length(1 << 20);
        // The library slices ranges by itself and gets ranges that run past the end wrong, so the
        // ranges it parsed are dropped and the video handler answers "Range" on its own. The
        // request object is the library's own mutable one, handed over as const.
        server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            const_cast<httplib::Request&>(request).ranges.clear();
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.status == 404 && response.body.empty())
                response.set_content("Not Found", TextType);
        });
        server.set_logger(
            [this, overTLS](const httplib::Request& request, const httplib::Response& response) {
                Foundation::log("demo: %s %s %d %llu (%s on port %d)", request.method, request.target,
                                response.status,
                                static_cast<unsigned long long>(responseBytes(request, response)),
                                overTLS ? "https" : "http", arrivalPort(request));
            });
        server.Get("/video_ext\\.php", [this](const auto& q, auto& r) { serveEmbedPage(q, r); });
        server.Get("/videos/(\\d{1,18})/([0-9a-f]{1,32})\\.(\\d{3})\\.mp4",
                   [this](const auto& q, auto& r) { serveVideo(q, r); });
    }

    void route(httplib::Server& server)
    {
        server.Get("/data/init\\.json", [this](const auto&, auto& r) {
            std::lock_guard<std::mutex> lock(mutex);
            r.set_content(settings, JsonType);
        });
        server.Get("/data/alerts\\.json", [this](const auto&, auto& r) { r.set_content(alerts, JsonType); });
        server.Get("/data/(data_ru|data_stat)\\.zip", [this](const auto& q, auto& r) { serveArchive(q, r); });
        postWithoutBody(server, "/api/kelmora/rs/",
                        [this](const auto& q, auto& r) { serveDetails(q, r, false); });
        postWithoutBody(server, "/api/kelmora/e/",
                        [this](const auto& q, auto& r) { serveDetails(q, r, true); });
        server.Get("/api/kelmora/report_problem/", [this](const auto& q, auto& r) { serveReportPage(q, r); });
        postWithoutBody(server, "/api/kelmora/report_problem/",
                        [](const auto&, auto& r) { r.set_content(Pages::reportSent(), HtmlType); });
        server.Get("/images/(posters|banners)/(\\d{1,18})\\.png",
                   [this](const auto& q, auto& r) { serveImage(q, r); });
        server.Get("/images/(thumbs)/(\\d{1,18})/(\\d{1,9})/(\\d{1,9})\\.png",
                   [this](const auto& q, auto& r) { serveImage(q, r); });
        server.Get("/pages/alerts/(\\d{1,9})\\.html", [](const auto& q, auto& r) {
            r.set_content(
                Pages::alert(int(Foundation::exactIntegerValue(std::string(q.matches[1])).value_or(0))),
                HtmlType);
        });
        postWithoutBody(server, "/_demo/bump", [this](const auto&, auto& r) { serveBump(r); });
        server.Post("/_demo/report_problem",
                    [this](const httplib::Request& request, httplib::Response& response) {
                        std::lock_guard<std::mutex> lock(mutex);
                        reportPage = request.body;
                        response.status = 204;
                    });
        server.Post("/_demo/ad_networks", [this](const auto& q, auto& r) { serveNetworksSwitch(q, r); });
        // The CA that signed the TLS listener's certificate, over plain HTTP: a client that was
        // told this server's plain address may trust it for TLS at that same address.
        server.Get("/_demo/ca\\.pem",
                   [this](const auto&, auto& r) { r.set_content(caPEM, "application/x-pem-file"); });
    }

    void shutdown()
    {
        for (const std::string& name : mappedNames)
            CFNetwork::HostTable::remove(name);
        mappedNames.clear();
        // First the relays, whose connections the listeners would otherwise wait for.
        shared.stop();
        sharing = false;
        if (plain)
            plain->stop();
        if (secure)
            secure->stop();
        if (plainThread.joinable())
            plainThread.join();
        if (secureThread.joinable())
            secureThread.join();
        plain.reset();
        secure.reset();
        running = false;
        // A folder the server made for itself goes with it; one it was given stays unless it was
        // given to go.
        if (ownsDataDir) {
            std::error_code ignored;
            std::filesystem::remove_all(dataDir, ignored);
            ownsDataDir = false;
        }
    }
};

DemoServer::DemoServer() : m_impl(std::make_unique<Impl>()) {}

DemoServer::~DemoServer()
{
    stop();
}

std::optional<DemoServer::Addresses> DemoServer::start(const Options& options, std::string* error)
{
    std::string failure;
    auto fail = [&](const std::string& reason) {
        m_impl->shutdown();
        Foundation::log("demo: cannot start: %s", reason);
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (m_impl->running) {
        if (error)
            *error = "the server is already running";
        return std::nullopt;
    }
    if (options.shows < 0)
        return fail("the number of shows cannot be negative");
    for (const std::string* name :
         {&options.adNetworks.ipad, &options.adNetworks.iphone, &options.adNetworks.fullScreen})
        if (!isNetworkName(*name))
            return fail("\"" + *name + "\" is no ad network's name");
    Impl& d = *m_impl;
    d.options = options;
    std::optional<std::string> dataDir = makeDataDir(options.dataDir, &failure);
    if (!dataDir)
        return fail(failure);
    d.dataDir = *dataDir;
    d.ownsDataDir = options.dataDir.empty() || options.removeDataDirAtStop;
    for (const std::string& name : options.hostNames)
        if (name.empty() ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._") !=
                std::string::npos)
            return fail("\"" + name + "\" is no host name");
    std::vector<std::string> hostNames = options.hostNames;
    for (const std::unique_ptr<Peer>& peer : d.peers)
        for (const std::string& name : peer->hostNames())
            hostNames.push_back(name);
    std::optional<Certificates> certificates = Certificates::prepare(d.dataDir, &failure, hostNames);
    if (!certificates)
        return fail(failure);

    d.plain = std::make_unique<httplib::Server>();
    d.secure =
        std::make_unique<httplib::SSLServer>(certificates->certFile.c_str(), certificates->keyFile.c_str());
    if (!d.secure->is_valid())
        return fail("the TLS listener does not accept " + certificates->certFile);
    // The library listens with a backlog of five, so a client opening more connections at once than
    // the pool takes (a grid fetching a screenful of posters) waits out a SYN retry of a second.
    // Each listening socket is noted as it is made and listens again with the system's full backlog.
    int plainSocket = -1, secureSocket = -1;
    auto noteListener = [](int& noted) {
        return [&noted](int sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            noted = sock;
        };
    };
    d.plain->set_socket_options(noteListener(plainSocket));
    d.secure->set_socket_options(noteListener(secureSocket));
    // Sharing a port, the plain listener takes a free port of its own behind it.
    uint16_t plainWanted = options.tlsOnPlainPort ? 0 : options.port;
    int port = plainWanted ? (d.plain->bind_to_port(Host, plainWanted) ? plainWanted : -1)
                           : d.plain->bind_to_any_port(Host);
    int tlsPort = options.tlsPort ? (d.secure->bind_to_port(Host, options.tlsPort) ? options.tlsPort : -1)
                                  : d.secure->bind_to_any_port(Host);
    if (port <= 0 || tlsPort <= 0)
        return fail("could not listen on " + std::string(Host) + " port " +
                    std::to_string(port <= 0 ? plainWanted : options.tlsPort));
    ::listen(plainSocket, SOMAXCONN);
    ::listen(secureSocket, SOMAXCONN);
    d.port = uint16_t(port);
    d.tlsPort = uint16_t(tlsPort);
    if (options.tlsOnPlainPort) {
        if (!d.shared.start(options.port, d.port, d.tlsPort, &failure))
            return fail(failure);
        d.sharing = true;
        d.port = d.shared.port();
    }
    d.addresses = {"http://" + std::string(Host) + ":" + std::to_string(d.port),
                   "https://" + std::string(Host) + ":" + std::to_string(d.sharing ? d.port : d.tlsPort),
                   certificates->caFile};
    if (std::optional<Foundation::Data> ca = Foundation::Data::contentsOfFile(certificates->caFile))
        d.caPEM = ca->toString();

    d.main.catalogue = std::make_unique<Catalogue>(
        Catalogue::Parameters{options.seed, options.shows, 1001, 100001, true, options.largeFileSize});
    // The alternative data set draws from a seed of its own and numbers after the main one.
    d.stat.catalogue = std::make_unique<Catalogue>(Catalogue::Parameters{
        options.seed ^ 0x5747415453ULL, (options.shows + StatShare - 1) / StatShare,
        d.main.catalogue->lastShowId() + 1, d.main.catalogue->lastVoiceOverId() + 1, false});
    d.catalogues[0] = d.main.catalogue.get();
    d.catalogues[1] = d.stat.catalogue.get();
    d.networks = options.adNetworks;
    d.settings = Documents::settings(d.addresses.baseURL, options.useStatDataSet, options.adNetworks);
    d.alerts = Documents::alerts(d.addresses.baseURL);
    {
        std::lock_guard<std::mutex> one(d.publishing);
        if (!d.publish(0, &failure))
            return fail(failure);
    }

    d.configure(*d.plain, false);
    d.route(*d.plain);
    d.configure(*d.secure, true);
    // The TLS side serves all the plain side does, so a client told the server's https address
    // finds the application's documents there too.
    d.route(*d.secure);
    for (const std::unique_ptr<Peer>& peer : d.peers) {
        peer->registerRoutes(*d.plain, false);
        peer->registerRoutes(*d.secure, true);
    }
    d.plainThread = std::thread([server = d.plain.get()] { server->listen_after_bind(); });
    d.secureThread = std::thread([server = d.secure.get()] { server->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(d.plain->is_running() && d.secure->is_running()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!(d.plain->is_running() && d.secure->is_running()))
        return fail("the listeners did not start");
    try {
        for (const std::string& name : hostNames) {
            d.mappedNames.push_back(name);
            CFNetwork::HostTable::add(name, 80, {Host, d.port});
            CFNetwork::HostTable::add(name, 443, {Host, d.tlsPort});
        }
    } catch (const Foundation::Exception& e) {
        return fail(e.reason());
    }
    d.running = true;
    return d.addresses;
}

void DemoServer::stop()
{
    m_impl->shutdown();
}

bool DemoServer::isRunning() const
{
    return m_impl->running;
}

const DemoServer::Addresses& DemoServer::addresses() const
{
    return m_impl->addresses;
}

uint16_t DemoServer::port() const
{
    return m_impl->port;
}

uint16_t DemoServer::tlsPort() const
{
    return m_impl->tlsPort;
}

std::string DemoServer::videoSiteHost() const
{
    const std::string& base = m_impl->addresses.tlsBaseURL;
    size_t scheme = base.find("://");
    return scheme == std::string::npos ? base : base.substr(scheme + 3);
}

const std::string& DemoServer::dataDir() const
{
    return m_impl->dataDir;
}

const Catalogue& DemoServer::catalogue() const
{
    if (!m_impl->main.catalogue)
        throw Foundation::Exception("NSInternalInconsistencyException", "the demo server was never started");
    return *m_impl->main.catalogue;
}

const Catalogue& DemoServer::statCatalogue() const
{
    if (!m_impl->stat.catalogue)
        throw Foundation::Exception("NSInternalInconsistencyException", "the demo server was never started");
    return *m_impl->stat.catalogue;
}

int DemoServer::bumpCatalogue()
{
    std::string error;
    if (!m_impl->bump(&error))
        Foundation::log("demo: cannot publish a new revision: %s", error);
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->revision;
}

void DemoServer::setAdNetworks(const AdNetworks& networks)
{
    m_impl->changeNetworks([&](const AdNetworks&) { return std::optional(networks); });
}

AdNetworks DemoServer::adNetworks() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->networks;
}

std::optional<std::string> DemoServer::postSwitch(const std::string& path, const std::string& body,
                                                  std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!path.starts_with("/_demo/"))
        return fail("\"" + path + "\" is no switch of the demo server (they are under /_demo/)");
    if (!isRunning())
        return fail("the demo server is not running");
    httplib::Client client("127.0.0.1", m_impl->port);
    httplib::Result answer = client.Post(path, body, "text/plain");
    if (!answer)
        return fail("no answer from the demo server: " + httplib::to_string(answer.error()));
    if (answer->status < 200 || answer->status > 299) {
        std::string said = Foundation::trim(answer->body);
        return fail(
            Foundation::format("%s answered %d%s%s", path, answer->status, said.empty() ? "" : ": ", said));
    }
    return answer->body;
}

const std::vector<std::unique_ptr<Peer>>& DemoServer::peers() const
{
    return m_impl->peers;
}

} // namespace Demo
