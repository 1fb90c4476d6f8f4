/*
 * Implements the frontend's window and platform on SDL: it starts video on demand, opens a window
 * with a renderer and a picture-sized texture, draws the picture with an optional message and
 * collects input. Presenting uploads and draws the pixels, then pumps events; waiting sleeps
 * first, then pumps. Both reach the window's handler through the shared event pump, which fills
 * the lists that the take functions empty. A window must be destroyed before its platform, whose
 * destructor shuts SDL down.
 */
#include "app/sdl/sdl_window.hpp"

#include "app/files/presentation.hpp"
#include "app/sdl/pref_path.hpp"
#include "app/sdl/scancodes.hpp"
#include "app/sdl/sdl_events.hpp"
#include "app/window/bitmap_font.hpp"
#include "core/common/ascii_text.hpp"
#include "core/common/path_names.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvex {
namespace {

// The longest sleep of a wait while a pad is attached: its events are seen at least this often.
constexpr int kPadWaitMs = 20;

std::string sdl_error()
{
    // The text is copied at once, because a later SDL call may overwrite the buffer behind it.
    return SDL_GetError();
}

class SdlWindow final : public Window {
public:
    // Takes ownership of all three SDL objects. The listener captures `this`, so the window has to
    // stay at one address for its whole life.
    SdlWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
        : m_window(window), m_renderer(renderer), m_texture(texture), m_id(SDL_GetWindowID(window))
    {
        sdl_events::listen(sdl_events::Listener::Window, [this](const SDL_Event& e) { handle(e); });
    }
    ~SdlWindow() override
    {
        // The listener is removed before anything is destroyed, so no event can reach a window
        // that is partly gone. The SDL objects then go in the reverse order of their creation.
        sdl_events::listen(sdl_events::Listener::Window, {});
        SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
        SDL_DestroyWindow(m_window);
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool is_open() const override { return m_open; }

    // Held now, or pressed since the previous present: a key pressed and released between two presents
    // still counts as held for one host frame.
    bool is_key_down(HostKey key) const override
    {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        const int code = sdl_scancode(key);
        // SDL_SCANCODE_UNKNOWN is 0, so keys without a scancode end here. The upper bound protects
        // the bitset; SDL's own array is checked separately against `count`.
        if (code <= 0 || static_cast<std::size_t>(code) >= m_went_down.size()) {
            return false;
        }
        return (code < count && state[code] != 0) || m_went_down[static_cast<std::size_t>(code)];
    }

    void make_topmost_at_origin() override
    {
        SDL_SetWindowAlwaysOnTop(m_window, SDL_TRUE);
        int top = 0;
        int left = 0;
        // When the border sizes cannot be read, the client area itself goes to (0, 0). With a left
        // border of 8 and a top border of 30 it goes to (8, 30).
        if (SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) != 0) {
            top = 0;
            left = 0;
        }
        // SDL positions the client area; the frame's outer corner sits at (0, 0).
        SDL_SetWindowPosition(m_window, left, top);
    }

    Result<void, std::string> present(std::span<const std::uint32_t> pixels) override
    {
        // The upload takes its size from the texture and not from the span, so a shorter span
        // would be read past its end.
        if (pixels.size() != kPresentationPixels) {
            return fail(std::string("the picture is not 288 x 216 pixels"));
        }
        // The last argument is the length of a row in bytes: 288 pixels of 4 bytes make 1152.
        if (SDL_UpdateTexture(m_texture, nullptr, pixels.data(), kPresentationWidth * 4) != 0) {
            return fail(sdl_error());
        }
        if (auto drawn = render(); !drawn) {
            return drawn;
        }
        // Reached only after a successful draw; when drawing fails, the pending events stay queued
        // for the next pump.
        process_events();
        return {};
    }

    void wait_events(std::chrono::milliseconds timeout) override
    {
        // Joystick events with no gamepad layer to take them would end every wait at once.
        sdl_events::drop_unheard();
        // A negative timeout becomes 0 and a long one is cut to a second, so 5000 ms waits at most
        // 1000. The caller has to call again for longer waits.
        const int ms = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, 1000));
        if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0 && SDL_NumJoysticks() > 0) {
            // With a pad attached SDL's own wait polls every millisecond; short sleeps cost less.
            SDL_Delay(static_cast<Uint32>(std::min(ms, kPadWaitMs)));
        } else {
            // With a null pointer SDL leaves the event that ended the wait in the queue, so the
            // pump below still delivers it.
            SDL_WaitEventTimeout(nullptr, ms);
        }
        process_events();
    }

    void set_message(std::string text) override { m_message = std::move(text); }

    // The exchange leaves an empty list behind, so a press is handed out once.
    std::vector<HostKey> take_presses() override { return std::exchange(m_pressed, {}); }

    std::vector<std::filesystem::path> take_dropped_files() override { return std::exchange(m_dropped, {}); }

    // Shows the texture as last uploaded, with the current message, and takes no events.
    Result<void, std::string> redraw() override { return render(); }

    // Fullscreen here is an ordinary window made as large as the desktop and kept on top, not one
    // of SDL's fullscreen modes. The desktop mode is queried before anything is changed, so a
    // failure leaves the window as it was.
    Result<void, std::string> set_fullscreen(bool on, ClientSize windowed) override
    {
        if (on) {
            int display = SDL_GetWindowDisplayIndex(m_window);
            SDL_DisplayMode mode{};
            if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
                return fail(sdl_error());
            }
            // Position and size have to be read before the resize below, or the way back to the
            // windowed placement would be lost.
            Placement before;
            SDL_GetWindowPosition(m_window, &before.x, &before.y);
            SDL_GetWindowSize(m_window, &before.width, &before.height);
            m_windowed = before;
            SDL_SetWindowResizable(m_window, SDL_FALSE);
            SDL_SetWindowSize(m_window, mode.w, mode.h);
            make_topmost_at_origin();
            return {};
        }
        SDL_SetWindowAlwaysOnTop(m_window, SDL_FALSE);
        SDL_SetWindowResizable(m_window, SDL_TRUE);
        // With no recorded placement, as when the window was created at full size, it is centred
        // at the size the caller gives.
        const Placement back =
            m_windowed.value_or(Placement{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(windowed.width), static_cast<int>(windowed.height)});
        // The size is set before the position, because SDL works out a centred position from the
        // window's current size.
        SDL_SetWindowSize(m_window, back.width, back.height);
        SDL_SetWindowPosition(m_window, back.x, back.y);
        return {};
    }

private:
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The texture scaled to the window with black bars, the message over it, shown.
    Result<void, std::string> render()
    {
        // The clear covers the whole window, while the copy fills only the logical picture area;
        // what lies outside it stays black.
        if (SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(m_renderer) != 0 ||
            SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr) != 0) {
            return fail(sdl_error());
        }
        if (!m_message.empty()) {
            draw_message();
        }
        SDL_RenderPresent(m_renderer);
        return {};
    }

    // White text on a translucent black box at the top left, in the picture's 288 x 216 coordinates
    // (the renderer's logical size), so that it scales with the window.
    void draw_message()
    {
        constexpr int kMargin = 4;
        constexpr int kPadding = 3;
        // The text may take at most 288 - 2 * (4 + 3) = 274 pixels. With its padding the box is
        // then 280 wide and ends at x = 284, which keeps the margin on the right.
        const int width = std::min(text_width(m_message), kPresentationWidth - 2 * (kMargin + kPadding));
        const SDL_Rect box{kMargin, kMargin, width + 2 * kPadding, kGlyphHeight + 2 * kPadding};
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 176);
        SDL_RenderFillRect(m_renderer, &box);
        std::vector<SDL_Rect> rects;
        for (const PixelRect& r : text_rects(m_message, kMargin + kPadding, kMargin + kPadding)) {
            // Rectangles that would cross the inner right edge are left out whole, not clipped.
            // For the widest box that edge is at x = 4 + 280 - 3 = 281.
            if (r.x + r.width <= box.x + box.w - kPadding) {
                rects.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
            }
        }
        SDL_SetRenderDrawColor(m_renderer, 255, 255, 255, 255);
        SDL_RenderFillRects(m_renderer, rects.data(), static_cast<int>(rects.size()));
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    }

    void process_events()
    {
        // Cleared before the pump, not after it, so that the presses just taken remain visible to
        // is_key_down until the next batch of events.
        m_went_down.reset();
        sdl_events::pump();
    }

    void handle(const SDL_Event& e)
    {
        const bool closed =
            e.type == SDL_WINDOWEVENT && e.window.windowID == m_id && e.window.event == SDL_WINDOWEVENT_CLOSE;
        if (e.type == SDL_QUIT || closed) {
            // Only the flag changes here; the SDL window lives on until its owner destroys this
            // object.
            m_open = false;
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == m_id &&
                   (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            // Paused, nothing presents; the picture is shown again at once.
            static_cast<void>(render());
        } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
            // Repeats of a key held all along add nothing; a new press is kept for the next frame.
            const auto code = static_cast<std::size_t>(e.key.keysym.scancode);
            if (code < m_went_down.size()) {
                m_went_down.set(code);
            }
            // A key that has no HostKey still sets its bit above but is not put in the list of
            // presses.
            if (const auto key = host_key_of_scancode(e.key.keysym.scancode)) {
                m_pressed.push_back(*key);
            }
        } else if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) {
            // The text is SDL's to hand over: freed here, a file's name (UTF-8) kept first.
            if (e.drop.file != nullptr) {
                if (e.type == SDL_DROPFILE) {
                    m_dropped.push_back(path_from_utf8(e.drop.file));
                }
                SDL_free(e.drop.file);
            }
        }
    }

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture;
    Uint32 m_id;
    bool m_open = true;
    std::bitset<SDL_NUM_SCANCODES> m_went_down;   // keys pressed during the last events taken
    std::vector<HostKey> m_pressed;               // every press since the last take_presses, in order
    std::vector<std::filesystem::path> m_dropped; // files dropped since the last take_dropped_files
    std::string m_message;
    std::optional<Placement> m_windowed; // where the window was before fullscreen
};

class SdlPlatform final : public WindowPlatform {
public:
    // SIGINT and SIGTERM are the program's own (StopRequest): SDL must not turn them into a quit event,
    // even when one came before SDL started and the program's handling is the default one again.
    SdlPlatform() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }
    ~SdlPlatform() override
    {
        // Balances the subsystem start in start_video, which sets the flag only after full
        // success.
        if (m_video) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        SDL_Quit();
    }
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Result<ClientSize, std::string> primary_screen_size() override
    {
        // Display queries need the video subsystem, so each entry point that depends on it starts
        // it first.
        if (auto started = start_video(); !started) {
            return fail(std::move(started.error()));
        }
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            return fail(sdl_error());
        }
        return ClientSize{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h)};
    }

    Result<ScreenArea, std::string> usable_screen_area() override
    {
        if (auto started = start_video(); !started) {
            return fail(std::move(started.error()));
        }
        SDL_Rect area{};
        if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
            return fail(sdl_error());
        }
        return ScreenArea{{area.x, area.y}, {static_cast<std::uint32_t>(area.w), static_cast<std::uint32_t>(area.h)}};
    }

    Result<std::filesystem::path, std::string> user_data_folder() override { return marvex::user_data_folder(); }

    Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) override
    {
        if (auto started = start_video(); !started) {
            return fail(std::move(started.error()));
        }
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (window_spec.resizable == Resizable::Yes) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        // Without a requested position, the placement is left to the window system.
        const int x = window_spec.position ? window_spec.position->x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        const int y = window_spec.position ? window_spec.position->y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
        SDL_Window* window = SDL_CreateWindow(window_spec.title.c_str(), x, y, static_cast<int>(window_spec.size.width),
                                              static_cast<int>(window_spec.size.height), flags);
        if (window == nullptr) {
            return fail(sdl_error());
        }
        return attach_renderer(window);
    }

private:
    // Starts video at most once; later calls return at once. After a failure the flag stays false,
    // so the next call tries again.
    Result<void, std::string> start_video()
    {
        if (m_video) {
            return {};
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return fail(sdl_error());
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL can start successfully on a driver that shows nothing, so the driver actually in use
        // is checked afterwards. If it is refused, the subsystem is stopped again.
        if (auto invisible = invisible_driver_error(driver != nullptr ? driver : "", SDL_getenv("SDL_VIDEODRIVER"))) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail(std::move(*invisible));
        }
        m_video = true;
        return {};
    }

    // Takes over `window` in either outcome: on success the new SdlWindow owns it together with
    // the renderer and texture, on failure it is destroyed here.
    static Result<std::unique_ptr<Window>, std::string> attach_renderer(SDL_Window* window)
    {
        // SDL reads this hint when a texture is created, so it has to be set before that. It keeps
        // the edges of enlarged pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The index -1 lets SDL choose a render driver; if that fails, the software renderer is
        // tried.
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        SDL_Texture* texture = nullptr;
        // The logical size lets all drawing use picture coordinates whatever the window's size. If
        // setting it fails, the texture stays null and the cleanup below handles that too.
        if (renderer != nullptr && SDL_RenderSetLogicalSize(renderer, kPresentationWidth, kPresentationHeight) == 0) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        kPresentationWidth, kPresentationHeight);
        }
        if (texture == nullptr) {
            // The error is saved before the destroy calls, which could replace SDL's message.
            std::string error = sdl_error();
            if (renderer != nullptr) {
                SDL_DestroyRenderer(renderer);
            }
            SDL_DestroyWindow(window);
            return fail(std::move(error));
        }
        return std::unique_ptr<Window>(std::make_unique<SdlWindow>(window, renderer, texture));
    }

    bool m_video = false;
};

} // namespace

// Returns an error text only when the driver shows nothing and the user did not ask for it by
// name. `requested` may be null, which counts as no request.
std::optional<std::string> invisible_driver_error(std::string_view driver, const char* requested)
{
    static constexpr std::array<std::string_view, 3> kShowNothing{"offscreen", "dummy", "evdev"};
    if (std::none_of(kShowNothing.begin(), kShowNothing.end(),
                     [&](std::string_view d) { return equal_ignoring_ascii_case(d, driver); })) {
        return std::nullopt;
    }
    // Walks a comma-separated list. For "x11,dummy" with the driver "dummy", the first pass
    // compares "x11" and removes four characters, and the second matches, so there is no error.
    // The last entry has no comma; both minimums then stop at the end of the text.
    for (std::string_view rest = requested != nullptr ? requested : ""; !rest.empty();) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        if (equal_ignoring_ascii_case(rest.substr(0, comma), driver)) {
            return std::nullopt;
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return "no display available: SDL fell back to its " + std::string(driver) +
           " video driver, which shows nothing (run marvex on a desktop, or use --headless)";
}

std::unique_ptr<WindowPlatform> sdl_window_platform()
{
    return std::make_unique<SdlPlatform>();
}

} // namespace marvex
