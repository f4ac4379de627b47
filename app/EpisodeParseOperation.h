// Turns the voice-overs of one episode into playable files: for every active language it fetches
// the language's embed page on the outside video site, cuts the first MP4 address out of it,
// derives one address per picture size, measures each with a HEAD request and records each one
// of usable size as a Quality row of the language (its address, its size as text and in bytes).
// Each language also learns whether nothing usable was found (parseError) and whether the device
// was offline (parseNetworkError -1009). The episode popup adds one to its operation queue once
// the episode's details are in; the network calls block the operation's thread, the store work
// goes through that thread's own child context, and one save at the end carries it to the store.
//
//     auto operation = std::make_shared<EpisodeParseOperation>(episode, 0);
//     operation->setCompletionBlock([] { /* on the operation's thread */ });
//     queue->addOperation(operation);
//
// Resolutions of one episode run one after the other, whichever queues they come from, so two
// popups of the same episode never race to create the same rows. Candidate addresses are taken
// only with an http or https scheme; the files keep the scheme the page gave them unless
// setStoresFileAddressesOverPlainHTTP asks for "http://" (off by default).
#pragma once

#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/Operation.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Episode;
class Language;

class EpisodeParseOperation
    : public Foundation::Named<EpisodeParseOperation, "EpisodeParseOperation", Foundation::Operation> {
public:
    using Context = std::shared_ptr<CoreData::ManagedObjectContext>;

    // Sent as "User-Agent" with the page fetch and with every size probe.
    static constexpr const char* UserAgent =
        "Mozilla/5.0(iPad; U; CPU iPhone OS 3_2 like Mac OS X; en-us) AppleWebKit/531.21.10 (KHTML, like "
        "Gecko) Version/4.0.4 Mobile/7B314 Safari/531.21.10";
    // A file smaller than this is unusable.
    static constexpr double MinimumFileSize = 5120000.0;
    // The URL-loading error of a device without a connection.
    static constexpr int32_t NotConnectedToInternetCode = -1009;
    // The qualityName of each candidate index (split at ", ").
    static constexpr const char* QualityNames = "(0)Плохое, (1)Низкое, (2)Среднее, (3)Высокое";
    // The picture-size tags of the candidate addresses, in candidate order.
    static constexpr const char* SizeTags[] = {"240", "360", "480", "720"};

    // initWithEpisdeObj:viewedIndex: — the form the popup uses.
    EpisodeParseOperation(std::shared_ptr<Episode> episode, int32_t viewedIndex);
    // initWithEpisde:viewedIndex: — keeps the ID only, so its run resolves nothing.
    EpisodeParseOperation(std::shared_ptr<CoreData::ManagedObjectID> episodeID, int32_t viewedIndex);

    // The whole resolution. Runs on a queue's worker thread, never on the main thread (the save
    // at its end needs the main loop).
    void main() override;

    // Resolves one language in the context; true when it yielded no quality.
    bool parseDirectUrlForLanguage(const std::shared_ptr<Language>& language, const Context& context);
    // The candidate addresses of the embed page at `link`; empty when the page gave none.
    std::vector<std::string> moviesLinksForLink(const std::string& link);
    // The four candidate addresses of a page's text (240, 360, 480, 720), or nothing when the
    // page holds no usable MP4 source.
    static std::optional<std::vector<std::string>> directLinksFromResonse(const std::string& page);
    // Probes one candidate and records it when it is large enough: false when a Quality row was
    // recorded, true when the candidate was rejected.
    bool findFileSize(const std::string& url, const std::shared_ptr<Language>& language, int32_t qualityIndex,
                      const Context& context);

    std::shared_ptr<Episode> currentEpisodeObj() const { return m_currentEpisodeObj; }
    void setCurrentEpisodeObj(std::shared_ptr<Episode> episode) { m_currentEpisodeObj = std::move(episode); }
    std::shared_ptr<CoreData::ManagedObjectID> currentEpisode() const { return m_currentEpisode; }
    void setCurrentEpisode(std::shared_ptr<CoreData::ManagedObjectID> id)
    {
        m_currentEpisode = std::move(id);
    }
    int32_t index() const { return m_index; }
    void setIndex(int32_t index) { m_index = index; }

    // Whether file addresses are stored with "https://" turned into "http://" (default: no).
    static bool storesFileAddressesOverPlainHTTP();
    static void setStoresFileAddressesOverPlainHTTP(bool plainHTTP);

private:
    std::shared_ptr<Episode> m_currentEpisodeObj;
    std::shared_ptr<CoreData::ManagedObjectID> m_currentEpisode;
    int32_t m_index = 0;
    std::atomic<bool> m_notConnectedToNetwork{false};
};
