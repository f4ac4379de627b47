#include "platform/services/Geocoder.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"

#include <mutex>

namespace CoreLocation {

namespace {

struct GeocoderState {
    std::mutex mutex;
    Geocoder::Answerer answerer;
};

GeocoderState& geocoderState()
{
    static Foundation::NoDestructor<GeocoderState> s_state;
    return *s_state;
}

} // namespace

void Geocoder::install(Answerer answerer)
{
    {
        std::lock_guard lock(geocoderState().mutex);
        geocoderState().answerer = std::move(answerer);
    }
    Runtime::registerClass<Geocoder>({.factory = Runtime::factoryOf<Geocoder>()});
}

void Geocoder::uninstall()
{
    Runtime::unregisterClass(staticClassName());
    std::lock_guard lock(geocoderState().mutex);
    geocoderState().answerer = nullptr;
}

bool Geocoder::isPresent()
{
    return Runtime::classNamed(staticClassName()) != nullptr;
}

void Geocoder::reverseGeocodeLocation(const Location& location, CompletionHandler completionHandler)
{
    Answerer answerer;
    {
        std::lock_guard lock(geocoderState().mutex);
        answerer = geocoderState().answerer;
    }
    Dispatch::Queue::main().async([answerer, latitude = location.latitude(), longitude = location.longitude(),
                                   handler = std::move(completionHandler), keep = self<Geocoder>()] {
        Location asked(latitude, longitude);
        Answer answer = answerer ? answerer(asked) : Answer{};
        if (handler)
            handler(answer.placemarks, answer.error);
    });
}

} // namespace CoreLocation
