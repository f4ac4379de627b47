#include "demo/hvx/CreativePictures.h"

#include "demo/hvx/AdServer.h"

#include <httplib.h>

#include <cstdio>

namespace Demo::Ads {

const std::string& blurredSquaresSvg()
{
    static const std::string text = [] {
        std::string svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='400'><defs><filter id='b'>"
            "<feGaussianBlur stdDeviation='3'/></filter></defs>";
        char square[128];
        for (unsigned i = 0; i < 2000; ++i) {
            std::snprintf(square, sizeof square,
                          "<rect x='%u' y='%u' width='20' height='20' fill='#%06x' filter='url(#b)'/>",
                          i * 7 % 380, i * 13 % 380, (i * 2654435761u) & 0xffffff);
            svg += square;
        }
        return svg + "</svg>";
    }();
    return text;
}

void registerCreativePictures(AdServer& ads, httplib::Server& server, bool overTLS)
{
    server.Get(std::string(PicturesPrefix) + "([^/]+\\.svg)", [&ads, overTLS](const httplib::Request& request,
                                                                              httplib::Response& response) {
        Exchange exchange = AdServer::exchangeFor(request, overTLS);
        response.status = 200;
        response.set_content(blurredSquaresSvg(), "image/svg+xml");
        exchange.status = 200;
        ads.record(std::move(exchange), "hvx: GET picture " + std::string(request.matches[1]) + ": 200, " +
                                            std::to_string(blurredSquaresSvg().size() >> 10) + " KB" +
                                            (overTLS ? " over TLS" : ""));
    });
}

} // namespace Demo::Ads
