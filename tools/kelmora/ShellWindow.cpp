#include "ShellWindow.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

// Points a notch of the mouse wheel scrolls.
constexpr double kWheelStep = 60;
// One turn of the application between looks at the window's events.
constexpr auto kTurn = std::chrono::milliseconds(15);

long long currentMinute()
{
    return static_cast<long long>(std::floor(Foundation::Date::now().timeIntervalSince1970() / 60));
}

// The SDL calls the window makes. SDL and the desktop libraries under it (X11, Wayland, the
// sound servers, D-Bus: some forty shared objects) are loaded only when a window opens, so every
// other run of the shell starts without mapping and relocating them.
struct Sdl {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_Init) Init = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_CreateWindow) CreateWindow = nullptr;
    decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
    decltype(&SDL_CreateRenderer) CreateRenderer = nullptr;
    decltype(&SDL_DestroyRenderer) DestroyRenderer = nullptr;
    decltype(&SDL_CreateTexture) CreateTexture = nullptr;
    decltype(&SDL_DestroyTexture) DestroyTexture = nullptr;
    decltype(&SDL_UpdateTexture) UpdateTexture = nullptr;
    decltype(&SDL_SetRenderDrawColor) SetRenderDrawColor = nullptr;
    decltype(&SDL_RenderClear) RenderClear = nullptr;
    decltype(&SDL_RenderCopy) RenderCopy = nullptr;
    decltype(&SDL_RenderPresent) RenderPresent = nullptr;
    decltype(&SDL_StartTextInput) StartTextInput = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_GetMouseState) GetMouseState = nullptr;
};

template <class Function> bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// SDL, loaded on first use and kept for the process; nothing, with why in `error`, when the
// library or one of its calls cannot be found.
const Sdl* loadSdl(std::string* error)
{
    static const std::pair<std::optional<Sdl>, std::string> s_loaded =
        []() -> std::pair<std::optional<Sdl>, std::string> {
        void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            return {std::nullopt, why ? why : "libSDL2-2.0.so.0 cannot be loaded"};
        }
        Sdl sdl;
        bool bound = bind(library, "SDL_SetHint", sdl.SetHint) && bind(library, "SDL_Init", sdl.Init) &&
                     bind(library, "SDL_Quit", sdl.Quit) && bind(library, "SDL_GetError", sdl.GetError) &&
                     bind(library, "SDL_CreateWindow", sdl.CreateWindow) &&
                     bind(library, "SDL_DestroyWindow", sdl.DestroyWindow) &&
                     bind(library, "SDL_CreateRenderer", sdl.CreateRenderer) &&
                     bind(library, "SDL_DestroyRenderer", sdl.DestroyRenderer) &&
                     bind(library, "SDL_CreateTexture", sdl.CreateTexture) &&
                     bind(library, "SDL_DestroyTexture", sdl.DestroyTexture) &&
                     bind(library, "SDL_UpdateTexture", sdl.UpdateTexture) &&
                     bind(library, "SDL_SetRenderDrawColor", sdl.SetRenderDrawColor) &&
                     bind(library, "SDL_RenderClear", sdl.RenderClear) &&
                     bind(library, "SDL_RenderCopy", sdl.RenderCopy) &&
                     bind(library, "SDL_RenderPresent", sdl.RenderPresent) &&
                     bind(library, "SDL_StartTextInput", sdl.StartTextInput) &&
                     bind(library, "SDL_PollEvent", sdl.PollEvent) &&
                     bind(library, "SDL_GetMouseState", sdl.GetMouseState);
        if (!bound)
            return {std::nullopt, "libSDL2-2.0.so.0 lacks a call the window needs"};
        return {sdl, {}};
    }();
    if (!s_loaded.first && error)
        *error = s_loaded.second;
    return s_loaded.first ? &*s_loaded.first : nullptr;
}

// The loaded SDL, once a window has opened.
const Sdl& sdl()
{
    return *loadSdl(nullptr);
}

// Whether SDL's video has started on a desktop's display (openDisplay), until the window ends it.
bool s_displayOpen = false;

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Nothing when a Wayland compositor may answer where the environment names one (its socket is
// there, or the socket itself is handed over in WAYLAND_SOCKET), else why not. Wayland's client
// library looks for it as here (WAYLAND_DISPLAY itself when it is a path, else that name in
// XDG_RUNTIME_DIR), and prints a line of its own when it cannot even look: so it is offered to
// SDL only where the socket exists, and the shell says why not in its own line.
std::optional<std::string> waylandProblem()
{
    if (isSet("WAYLAND_SOCKET"))
        return std::nullopt;
    std::string socket = std::getenv("WAYLAND_DISPLAY");
    if (socket.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || runtime[0] != '/')
            return std::string("XDG_RUNTIME_DIR, where Wayland's socket is, is not set");
        socket = std::string(runtime) + "/" + socket;
    }
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return "no Wayland socket at " + socket;
    return std::nullopt;
}

// " at DISPLAY=:0" (or WAYLAND_DISPLAY), as the environment names the display.
std::string displayNamed()
{
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (isSet(variable))
            named += std::string(named.empty() ? " at " : " or ") + variable + "=" + std::getenv(variable);
    return named;
}

} // namespace

struct ShellWindow::Handles {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    ~Handles()
    {
        if (texture)
            sdl().DestroyTexture(texture);
        if (renderer)
            sdl().DestroyRenderer(renderer);
        if (window)
            sdl().DestroyWindow(window);
        sdl().Quit();
        s_displayOpen = false;
    }
};

void ShellWindow::prepareProcess()
{
    // SDL's start (SDL_Init of the video) connects to the desktop's session bus, whatever the
    // hints say, for screensaver inhibition and the input methods (IBus, Fcitx). When the
    // environment names no session bus, libdbus "autolaunches" one: it forks this process, which
    // has many threads by then, to run dbus-launch, and the child, before its exec, lists its
    // open files with opendir, which allocates; a lock another thread held at the fork (the
    // sanitizers' allocator) then hangs it for good. The window needs nothing from the bus, so
    // with no bus named the shell names a disabled one: every session-bus connection then fails
    // at once, and nothing forks (IME and the screensaver go without it). A bus the desktop
    // names is kept: connecting to it starts no process.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

bool ShellWindow::openDisplay(std::string* error, const Unanswered& unanswered)
{
    if (s_displayOpen)
        return true;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string why;
    if (!loadSdl(&why))
        return fail("no desktop window: " + why);
    // The shell keeps its own interrupt handling.
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The screen is drawn in software: the window shows it through X11 itself, not through an
    // OpenGL texture (which would load a whole GL driver to copy one picture).
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Unless the environment chooses SDL's video driver itself, only the desktops it names may
    // show the window: were they to lead nowhere, SDL would go on to a driver that draws where
    // nobody sees it (the console's, or none at all).
    // Why Wayland was not offered, when the environment names it.
    std::string notWayland;
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); !chosen || !*chosen) {
        std::string drivers;
        if (isSet("DISPLAY"))
            drivers = "x11";
        if (isSet("WAYLAND_DISPLAY")) {
            if (std::optional<std::string> problem = waylandProblem())
                notWayland = *problem;
            else
                drivers += drivers.empty() ? "wayland" : ",wayland";
        }
        if (drivers.empty())
            return fail(notWayland.empty()
                            ? "no desktop display is named (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                            : "no desktop answers" + displayNamed() + " (" + notWayland + ")");
        sdl().SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The desktop's libraries wait without a bound for a display that accepted the connection to
    // speak (X11's connection set-up, Wayland's first round trip): a watch of its own ends the
    // wait from outside.
    struct Watch {
        std::mutex mutex;
        std::condition_variable changed;
        bool answered = false;
    };
    auto watch = std::make_shared<Watch>();
    std::thread watcher;
    if (unanswered)
        watcher = std::thread([watch, unanswered, named = displayNamed()] {
            std::unique_lock lock(watch->mutex);
            if (!watch->changed.wait_for(lock, DisplayAnswerLimit, [&] { return watch->answered; }))
                unanswered("no desktop answers" + named + " (it did not answer within " +
                           std::to_string(DisplayAnswerLimit.count()) + " s)");
        });
    int started = sdl().Init(SDL_INIT_VIDEO);
    if (watcher.joinable()) {
        {
            std::lock_guard lock(watch->mutex);
            watch->answered = true;
        }
        watch->changed.notify_all();
        watcher.join();
    }
    if (started != 0)
        return fail("no desktop answers" + displayNamed() + " (" + sdl().GetError() +
                    (notWayland.empty() ? "" : "; " + notWayland) + ")");
    s_displayOpen = true;
    return true;
}

std::unique_ptr<ShellWindow> ShellWindow::open(std::string* error)
{
    if (!openDisplay(error))
        return nullptr;
    auto handles = std::make_unique<Handles>();
    auto screen = UIKit::Screen::mainScreen();
    double scale = screen->scale();
    int width = int(std::lround(screen->bounds().width() * scale));
    int height = int(std::lround(screen->bounds().height() * scale));
    handles->window = sdl().CreateWindow("Kelmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                         height, SDL_WINDOW_SHOWN);
    if (handles->window)
        handles->renderer = sdl().CreateRenderer(handles->window, -1, SDL_RENDERER_SOFTWARE);
    if (handles->renderer)
        handles->texture = sdl().CreateTexture(handles->renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!handles->texture) {
        if (error)
            *error = std::string("no desktop window: ") + sdl().GetError();
        return nullptr;
    }
    sdl().StartTextInput();
    return std::unique_ptr<ShellWindow>(new ShellWindow(std::move(handles), width, height, scale));
}

ShellWindow::ShellWindow(std::unique_ptr<Handles> handles, int width, int height, double scale)
    : m_handles(std::move(handles)), m_width(width), m_height(height), m_scale(scale)
{
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::draw()
{
    // Passes still pending run first, so the picture has everything asked for so far.
    for (const auto& window : UIKit::Application::sharedApplication()->windows())
        window->displayIfPending();
    m_passesDrawn = UIKit::Window::displayPassesRun();
    m_minuteDrawn = currentMinute();
    if (auto context = UIKit::Painter::renderScreen(nullptr)) {
        // Premultiplied 0xAARRGGBB words: the texture's own format.
        auto picture = context->bitmapImage();
        sdl().UpdateTexture(m_handles->texture, nullptr, picture.firstPixel(), int(picture.rowStride() * 4));
    }
    present();
    ++m_frames;
}

void ShellWindow::present()
{
    SDL_Renderer* renderer = m_handles->renderer;
    sdl().SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl().RenderClear(renderer);
    sdl().RenderCopy(renderer, m_handles->texture, nullptr, nullptr);
    sdl().RenderPresent(renderer);
}

void ShellWindow::followClock()
{
    auto application = UIKit::Application::sharedApplication();
    if (application->isStatusBarHidden() || currentMinute() == m_minuteDrawn)
        return;
    m_minuteDrawn = currentMinute();
    if (auto key = application->keyWindow())
        key->setNeedsDisplay();
}

bool ShellWindow::handleEvents(UIKit::TouchDriver& driver)
{
    auto at = [this](int x, int y) { return CoreGraphics::Point{x / m_scale, y / m_scale}; };
    SDL_Event event;
    bool exposed = false;
    while (sdl().PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return false;
            exposed = exposed || event.window.event == SDL_WINDOWEVENT_EXPOSED;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                driver.touchDown(at(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                driver.touchMove(at(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                driver.touchUp(at(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            sdl().GetMouseState(&x, &y);
            int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            driver.scrollWheel(at(x, y), -notches * kWheelStep);
            break;
        }
        case SDL_TEXTINPUT:
            driver.typeText(event.text.text);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE)
                driver.deleteBackward();
            else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                driver.typeText("\n");
            break;
        default:
            break;
        }
    }
    // What the input changed shows through the display passes it caused.
    if (exposed)
        present();
    return true;
}

bool ShellWindow::run(UIKit::TouchDriver& driver, double seconds, const std::function<bool()>& interrupted)
{
    double start = Foundation::Clock::monotonic();
    draw();
    for (;;) {
        if (!handleEvents(driver))
            return true;
        double now = Foundation::Clock::monotonic();
        if ((interrupted && interrupted()) || (seconds >= 0 && now - start >= seconds))
            return false;
        Foundation::RunLoop::main().runUntil([] { return false; }, kTurn);
        followClock();
        if (UIKit::Window::displayPassesRun() != m_passesDrawn)
            draw();
    }
}
