#include "ShellWindow.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"

#include <SDL.h>

#include <chrono>
#include <cmath>

namespace {

// The longest the screen goes without a redraw while nothing happens (the status bar's clock,
// data arriving, animations ending).
constexpr double kIdleRedraw = 0.25;
// Points a notch of the mouse wheel scrolls.
constexpr double kWheelStep = 60;
// One turn of the application between looks at the window's events.
constexpr auto kTurn = std::chrono::milliseconds(15);

} // namespace

struct ShellWindow::Handles {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    ~Handles()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

std::unique_ptr<ShellWindow> ShellWindow::open(std::string* error)
{
    // The shell keeps its own interrupt handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The screen is drawn in software: the window shows it through X11 itself, not through an
    // OpenGL texture (which would load a whole GL driver to copy one picture).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("no desktop window: ") + SDL_GetError();
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    auto screen = UIKit::Screen::mainScreen();
    double scale = screen->scale();
    int width = int(std::lround(screen->bounds().width() * scale));
    int height = int(std::lround(screen->bounds().height() * scale));
    handles->window = SDL_CreateWindow("Kelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_SHOWN);
    if (handles->window)
        handles->renderer = SDL_CreateRenderer(handles->window, -1, SDL_RENDERER_SOFTWARE);
    if (handles->renderer)
        handles->texture = SDL_CreateTexture(handles->renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!handles->texture) {
        if (error)
            *error = std::string("no desktop window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::unique_ptr<ShellWindow>(new ShellWindow(std::move(handles), width, height, scale));
}

ShellWindow::ShellWindow(std::unique_ptr<Handles> handles, int width, int height, double scale)
    : m_handles(std::move(handles)), m_width(width), m_height(height), m_scale(scale)
{
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::draw()
{
    SDL_Renderer* renderer = m_handles->renderer;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (auto context = UIKit::Painter::renderScreen(nullptr)) {
        // Premultiplied 0xAARRGGBB words: the texture's own format.
        auto picture = context->bitmapImage();
        SDL_UpdateTexture(m_handles->texture, nullptr, picture.firstPixel(), int(picture.rowStride() * 4));
        SDL_RenderCopy(renderer, m_handles->texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    ++m_frames;
}

bool ShellWindow::handleEvents(UIKit::TouchDriver& driver)
{
    auto at = [this](int x, int y) { return CoreGraphics::Point{x / m_scale, y / m_scale}; };
    SDL_Event event;
    bool input = false;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return false;
            input = input || event.window.event == SDL_WINDOWEVENT_EXPOSED;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                driver.touchDown(at(event.button.x, event.button.y));
                input = true;
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK) {
                driver.touchMove(at(event.motion.x, event.motion.y));
                input = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                driver.touchUp(at(event.button.x, event.button.y));
                input = true;
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            input = driver.scrollWheel(at(x, y), -notches * kWheelStep) || input;
            break;
        }
        case SDL_TEXTINPUT:
            driver.typeText(event.text.text);
            input = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE)
                driver.deleteBackward();
            else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                driver.typeText("\n");
            input = true;
            break;
        default:
            break;
        }
    }
    if (input)
        draw();
    return true;
}

bool ShellWindow::run(UIKit::TouchDriver& driver, double seconds, const std::function<bool()>& interrupted)
{
    double start = Foundation::Clock::monotonic();
    draw();
    double drawn = start;
    for (;;) {
        int before = m_frames;
        if (!handleEvents(driver))
            return true;
        double now = Foundation::Clock::monotonic();
        if (m_frames != before)
            drawn = now;
        if ((interrupted && interrupted()) || (seconds >= 0 && now - start >= seconds))
            return false;
        Foundation::RunLoop::main().runUntil([] { return false; }, kTurn);
        if (Foundation::Clock::monotonic() - drawn >= kIdleRedraw) {
            draw();
            drawn = Foundation::Clock::monotonic();
        }
    }
}
