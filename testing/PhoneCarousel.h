// A full-screen carousel as ad agencies ship it: slides at phone resolution (1242 x 2208 and
// 1125 x 2436), photos of about 185 KB as JPEG and pictures of about 600 KB as PNG (six of them
// still within what an ad may load), each about 11 MB once decoded, shown one at a time in the ad's 320 x 480
// page. The slides are made on the spot (a smooth colour of their own under a band of fine detail) and kept
// for the process; each is one colour at its centre, so a picture of the page tells which slide it shows.
//
//     const auto& slides = Testing::PhoneCarousel::mixed();
//     server.onPrefix("GET", "/slide/", Testing::PhoneCarousel::serve(slides));
//     showAd(Testing::PhoneCarousel::page("/slide/", slides.size()));
//     web->stringByEvaluatingJavaScriptFromString(Testing::PhoneCarousel::show(2));
//     EXPECT_TRUE(Testing::PhoneCarousel::shows(*picture, slides[2]));
//
// (testing/ShownCarousel.h runs it in a web view.)
//
// Header only: what includes it links platform/graphics.
#pragma once

#include "platform/graphics/Image.h"
#include "testing/HttpRequest.h"
#include "testing/HttpResponse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

class PhoneCarousel {
public:
    struct Slide {
        int width;
        int height;
        bool png;
        uint8_t red, green, blue; // at its centre
        std::string bytes;
    };

    // Six slides, the two phone sizes in turn, two of them PNGs and the rest JPEGs.
    static const std::vector<Slide>& mixed()
    {
        static const std::vector<Slide> slides = make({{1242, 2208, false},
                                                       {1125, 2436, true},
                                                       {1242, 2208, false},
                                                       {1125, 2436, false},
                                                       {1242, 2208, true},
                                                       {1125, 2436, false}});
        return slides;
    }
    // Six PNGs of 1242 x 2208.
    static const std::vector<Slide>& pngs()
    {
        static const std::vector<Slide> slides = make(std::vector<Shape>(6, Shape{1242, 2208, true}));
        return slides;
    }

    // The carousel's markup: `count` slides at `prefix` + their number + `suffix`, each filling the page, the
    // first shown; the others are taken out of the page (display: none) until shown. The script
    // (before it) makes `carousel`: show(i) shows slide i; `loaded` counts the slides that came.
    static std::string markup(const std::string& prefix, size_t count, const std::string& suffix = {})
    {
        std::string html =
            "<style>html, body { margin: 0; padding: 0; background: #000 } #carousel { position: absolute; "
            "left: 0; top: 0; width: 100%; height: 100%; overflow: hidden } #carousel img { position: "
            "absolute; left: 0; top: 0; width: 100%; height: 100% } .off { display: none }</style>"
            "<div id=\"carousel\">";
        for (size_t i = 0; i < count; ++i)
            html += "<img id=\"slide" + std::to_string(i) + "\" src=\"" + prefix + std::to_string(i) +
                    suffix + "\" onload=\"carousel.loaded++\"" + (i == 0 ? "" : " class=\"off\"") + ">";
        return html + "</div>";
    }
    static std::string script()
    {
        return "window.carousel = { current: 0, loaded: 0, show: function (i) {"
               " document.getElementById('slide' + this.current).className = 'off';"
               " document.getElementById('slide' + i).className = ''; this.current = i; return i; } };";
    }
    // A page that is the carousel.
    static std::string page(const std::string& prefix, size_t count, const std::string& suffix = {})
    {
        return "<script>" + script() + "</script>" + markup(prefix, count, suffix);
    }
    // What puts the carousel into a page already shown (one the test does not write).
    static std::string inject(const std::string& prefix, size_t count)
    {
        std::string text = markup(prefix, count), literal = "'";
        for (char c : text)
            literal += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return script() + " document.body.innerHTML = " + literal + "'; 'injected'";
    }
    static std::string show(size_t i) { return "carousel.show(" + std::to_string(i) + ")"; }

    // Serves slide i at any path that ends with its number.
    static std::function<void(const HttpRequest&, HttpResponse&)> serve(const std::vector<Slide>& slides)
    {
        return [&slides](const HttpRequest& request, HttpResponse& response) {
            const size_t at = request.path.find_last_not_of("0123456789");
            const size_t i = size_t(std::atoi(request.path.c_str() + at + 1));
            if (i >= slides.size()) {
                response.status = 404;
                return;
            }
            response.setBody(slides[i].bytes, slides[i].png ? "image/png" : "image/jpeg");
        };
    }

    // Whether `picture` (of the page at any scale) shows `slide` at its centre.
    static bool shows(const CoreGraphics::Image& picture, const Slide& slide)
    {
        const CoreGraphics::Image::Pixel p = picture.pixel(picture.width() / 2, picture.height() / 2);
        auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
        return p.alpha == 255 && near(p.red, slide.red) && near(p.green, slide.green) &&
               near(p.blue, slide.blue);
    }

private:
    struct Shape {
        int width, height;
        bool png;
    };

    static std::vector<Slide> make(const std::vector<Shape>& shapes)
    {
        static const uint8_t colours[][3] = {{200, 40, 40},  {40, 160, 60},  {40, 70, 200},
                                             {220, 180, 30}, {150, 40, 170}, {30, 170, 180}};
        std::vector<Slide> slides;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Shape& shape = shapes[i];
            const uint8_t* colour = colours[i % 6];
            slides.push_back(slide(shape, colour[0], colour[1], colour[2], uint32_t(i + 1)));
        }
        return slides;
    }

    // A smooth colour of its own, darker towards the bottom, and a band of fine detail (text and
    // texture, as photos and artwork have) across its upper part, whose size sets the bytes.
    static Slide slide(const Shape& shape, uint8_t red, uint8_t green, uint8_t blue, uint32_t seed)
    {
        const int w = shape.width, h = shape.height;
        // The detail band: as tall as makes a PNG of about 600 KB and a JPEG of about 185 KB.
        const int band = shape.png ? 470 : 570;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        uint32_t noise = seed * 2654435761u;
        for (int y = 0; y < h; ++y) {
            const int shade = 255 - y * 60 / h;
            for (int x = 0; x < w; ++x) {
                int r = red * shade / 255, g = green * shade / 255, b = blue * shade / 255;
                if (y >= h / 8 && y < h / 8 + band) {
                    noise = noise * 1664525u + 1013904223u;
                    const int d = int(noise >> 27) - 16;
                    r = std::clamp(r + d, 0, 255);
                    g = std::clamp(g + d, 0, 255);
                    b = std::clamp(b + d, 0, 255);
                }
                pixels[size_t(y) * size_t(w) + size_t(x)] =
                    0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
            }
        }
        auto image = CoreGraphics::Image::fromPixels(w, h, std::move(pixels), false);
        auto bytes = shape.png ? image->pngData() : image->jpegData(0.8);
        const int centre = 255 - (h / 2) * 60 / h;
        return {w,
                h,
                shape.png,
                uint8_t(red * centre / 255),
                uint8_t(green * centre / 255),
                uint8_t(blue * centre / 255),
                bytes ? bytes->toString() : std::string()};
    }
};

} // namespace Testing
