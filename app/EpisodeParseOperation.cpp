#include "app/EpisodeParseOperation.h"

#include "app/Episode.h"
#include "app/HumanReadableDataSizeHelper.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/datastack/DataStackObserving.h"
#include "libs/datastack/DataStackSaves.h"
#include "libs/datastack/DataStackThreading.h"
#include "libs/datastack/JCFetchRequest.h"
#include "libs/http/HttpFormDataRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {

std::atomic<bool> s_storesFileAddressesOverPlainHTTP{false};

// The marker before the first file address; the address starts one character (the quotation
// mark) after it.
constexpr std::u16string_view SourceMarker = u"<source src=";
constexpr size_t AddressOffset = 13;
constexpr std::u16string_view Extension = u".mp4";
// An address ends with "<tag>.mp4": the tag starts this many characters before its end.
constexpr size_t TagOffsetFromEnd = 7;
constexpr size_t TagLength = 3;

// Resolutions of one episode take turns (keyed by the episode's object ID), so two of them never
// look for the same rows at the same time in different contexts and both create them.
class EpisodeTurn {
public:
    explicit EpisodeTurn(std::string key) : m_key(std::move(key))
    {
        std::unique_lock lock(mutex());
        changed().wait(lock, [&] { return !busy().contains(m_key); });
        busy().insert(m_key);
    }
    ~EpisodeTurn()
    {
        {
            std::lock_guard lock(mutex());
            busy().erase(m_key);
        }
        changed().notify_all();
    }
    EpisodeTurn(const EpisodeTurn&) = delete;
    EpisodeTurn& operator=(const EpisodeTurn&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex s_mutex;
        return s_mutex;
    }
    static std::condition_variable& changed()
    {
        static std::condition_variable s_changed;
        return s_changed;
    }
    static std::set<std::string>& busy()
    {
        static std::set<std::string> s_busy;
        return s_busy;
    }

    std::string m_key;
};

bool isWebAddress(const std::string& address)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(address);
    if (!url || !url->scheme())
        return false;
    std::string scheme = Foundation::lowercase(*url->scheme());
    std::optional<std::string> host = url->host();
    return (scheme == "http" || scheme == "https") && host && !host->empty();
}

std::optional<std::string> qualityName(int32_t qualityIndex)
{
    std::vector<std::string> names =
        Foundation::componentsSeparatedByString(EpisodeParseOperation::QualityNames, ", ");
    if (qualityIndex < 0 || size_t(qualityIndex) >= names.size())
        return std::nullopt;
    return names[size_t(qualityIndex)];
}

} // namespace

EpisodeParseOperation::EpisodeParseOperation(std::shared_ptr<Episode> episode, int32_t viewedIndex)
    : m_currentEpisodeObj(std::move(episode)), m_index(viewedIndex)
{
}

EpisodeParseOperation::EpisodeParseOperation(std::shared_ptr<CoreData::ManagedObjectID> episodeID,
                                             int32_t viewedIndex)
    : m_currentEpisode(std::move(episodeID)), m_index(viewedIndex)
{
}

bool EpisodeParseOperation::storesFileAddressesOverPlainHTTP()
{
    return s_storesFileAddressesOverPlainHTTP.load();
}

void EpisodeParseOperation::setStoresFileAddressesOverPlainHTTP(bool plainHTTP)
{
    s_storesFileAddressesOverPlainHTTP.store(plainHTTP);
}

void EpisodeParseOperation::main()
{
    m_notConnectedToNetwork = false;
    std::optional<EpisodeTurn> turn;
    if (m_currentEpisodeObj)
        turn.emplace(m_currentEpisodeObj->objectID()->URIRepresentation());

    Context context = DataStackThreading::DS_contextForCurrentThread();
    DataStackObserving::DS_observeContext(DataStackContext::DS_defaultContext(), context);
    std::vector<std::shared_ptr<Language>> languages;
    context->performBlockAndWait([&] {
        if (auto episode = DataStackObject<Episode>::DS_inContext(m_currentEpisodeObj, context))
            languages = episode->activeLanguages();
    });
    for (const auto& language : languages) {
        bool failed = parseDirectUrlForLanguage(language, context);
        context->performBlockAndWait([&] {
            language->setParseError(failed);
            language->setParseNetworkError(m_notConnectedToNetwork ? NotConnectedToInternetCode : 0);
        });
    }
    DataStackSaves::DS_saveToPersistentStoreAndWait(context);
}

bool EpisodeParseOperation::parseDirectUrlForLanguage(const std::shared_ptr<Language>& language,
                                                      const Context& context)
{
    std::string vkLink;
    context->performBlockAndWait([&] { vkLink = language->vkLink(); });
    std::string link = Foundation::format("%@&rand=%d", vkLink, int32_t(Foundation::Clock::now()));
    std::vector<std::string> candidates = moviesLinksForLink(link);
    if (candidates.size() <= 1)
        return true;
    size_t rejected = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (findFileSize(candidates[i], language, int32_t(i), context))
            ++rejected;
    return rejected == candidates.size() - 1;
}

std::vector<std::string> EpisodeParseOperation::moviesLinksForLink(const std::string& link)
{
    auto request = Foundation::MutableURLRequest::create(Foundation::URL::fromString(link));
    request->setValue(std::string(UserAgent), "User-Agent");
    Foundation::URLResponsePtr response;
    Foundation::ErrorPtr error;
    std::optional<Foundation::Data> body =
        Foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
    if (error && error->code() == NotConnectedToInternetCode)
        m_notConnectedToNetwork = true;

    auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
    if (!body || body->empty() || !http || http->statusCode() != 200 || !http->textEncodingName())
        return {};
    std::optional<std::string> text = Foundation::decodeCharset(body->toString(), *http->textEncodingName());
    if (!text)
        return {};
    std::optional<std::vector<std::string>> links = directLinksFromResonse(*text);
    return links ? *links : std::vector<std::string>();
}

std::optional<std::vector<std::string>> EpisodeParseOperation::directLinksFromResonse(const std::string& page)
{
    // Positions count UTF-16 units, as the page's text does on the device.
    std::u16string text = Foundation::toUTF16(page);
    size_t marker = text.find(SourceMarker);
    size_t extension = text.find(Extension);
    // The address runs from the quotation mark after the marker through ".mp4"; it must hold at
    // least a size tag and ".mp4", and a ".mp4" before the marker gives no address at all.
    if (marker == std::u16string::npos || extension == std::u16string::npos ||
        extension < marker + AddressOffset + TagOffsetFromEnd - Extension.size())
        return std::nullopt;
    std::u16string address =
        text.substr(marker + AddressOffset, extension + Extension.size() - marker - AddressOffset);

    std::vector<std::string> candidates;
    for (const char* tag : SizeTags) {
        std::u16string candidate = address;
        candidate.replace(candidate.size() - TagOffsetFromEnd, TagLength, Foundation::toUTF16(tag));
        std::erase(candidate, u'\\');
        std::string utf8 = Foundation::fromUTF16(candidate);
        if (!isWebAddress(utf8))
            return std::nullopt;
        candidates.push_back(std::move(utf8));
    }
    return candidates;
}

bool EpisodeParseOperation::findFileSize(const std::string& url, const std::shared_ptr<Language>& language,
                                         int32_t qualityIndex, const Context& context)
{
    auto request = HttpFormDataRequest::requestWithURL(Foundation::URL::fromString(url));
    request->setRequestMethod("HEAD");
    request->addRequestHeader("User-Agent", UserAgent);
    request->startSynchronous();
    double length = double(request->contentLength());
    std::optional<std::string> name = qualityName(qualityIndex);
    if (length < MinimumFileSize || !name)
        return true;

    std::string directURL =
        storesFileAddressesOverPlainHTTP() ? Foundation::replaceOccurrences(url, "https://", "http://") : url;
    bool recorded = false;
    context->performBlockAndWait([&] {
        int32_t langId = language->backendId();
        auto quality = JCFetchRequest<Quality>::fetchOrCreateOneObjectWithPredicate(
            CoreData::Predicate::predicateWithFormat("(langId == %d) AND (qualityName LIKE %@)", langId,
                                                     *name),
            context);
        if (!quality)
            return;
        quality->setLangId(langId);
        quality->setDirectURL(directURL);
        quality->setQualityName(*name);
        quality->setFileSize(
            HumanReadableDataSizeHelper::humanReadableSizeFromBytes(Foundation::Value(length), true, false));
        quality->setFileBytes(length);
        language->addQualitiesObject(quality);
        recorded = true;
    });
    return !recorded;
}
