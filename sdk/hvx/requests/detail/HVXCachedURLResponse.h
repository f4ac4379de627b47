// An answer the ad SDK keeps in its memory cache (HVXURLConnection): the platform's cached
// response with the date it expires and the URL the body finally came from. It travels in keyed
// archives: the body ("data"), then "response", "destinationURL" and "expireDate"; reading it
// back needs registerDecoder() once (the memory cache registers it on first use).
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/network/CachedURLResponse.h"

#include <optional>

class HVXCachedURLResponse
    : public Foundation::Named<HVXCachedURLResponse, "HVXCachedURLResponse", Foundation::CachedURLResponse>,
      public Foundation::Coding {
public:
    static void registerDecoder();

    HVXCachedURLResponse(Foundation::URLResponsePtr response, Foundation::Data data,
                         Foundation::Date expireDate, std::optional<Foundation::URL> destinationURL)
        : Named(std::move(response), std::move(data), Foundation::Value(),
                Foundation::URLCacheStoragePolicy::AllowedInMemoryOnly),
          m_expireDate(expireDate), m_destinationURL(std::move(destinationURL))
    {
    }

    Foundation::Date expireDate() const { return m_expireDate; }
    void setExpireDate(Foundation::Date date) { m_expireDate = date; }
    const std::optional<Foundation::URL>& destinationURL() const { return m_destinationURL; }
    void setDestinationURL(std::optional<Foundation::URL> url) { m_destinationURL = std::move(url); }

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

private:
    Foundation::Date m_expireDate;
    std::optional<Foundation::URL> m_destinationURL;
};
