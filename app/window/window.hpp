#pragma once
// The window as the loop sees it, and the platform that makes windows: SDL's in a real run, fakes in
// tests.
#include "app/input/key_map.hpp"
#include "core/common/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvex {

struct ClientSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ClientSize&) const = default;
};

// A place on the screen, in the screen's pixels from its top-left corner.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// A part of the screen: its top-left corner and its size.
struct ScreenArea {
    ScreenPoint origin;
    ClientSize size;
    bool operator==(const ScreenArea&) const = default;
};

enum class Resizable : bool { No, Yes };

struct WindowSpec {
    std::string title;
    ClientSize size;
    Resizable resizable = Resizable::Yes;
    std::optional<ScreenPoint> position{}; // of the client area; none: the platform's choice
};

// A desktop window that shows a 288 x 216 image scaled to its client area with the 4:3 aspect
// kept (black bars elsewhere) and reports which keys are held. A key pressed during a present's
// events counts as held until the next present, even when it was released again in between, so
// that a short tap lasts at least one host frame.
class Window : public KeyState {
public:
    // False once the user has closed the window.
    virtual bool is_open() const = 0;
    // Keeps the window above the others with its outer top-left corner at screen position (0, 0).
    virtual void make_topmost_at_origin() = 0;
    // Shows `pixels` (288 x 216, 0x00RRGGBB) and processes pending window and key events.
    virtual Result<void, std::string> present(std::span<const std::uint32_t> pixels) = 0;
    // Waits until an event arrives or `timeout` has passed, then processes the pending events (keys
    // pressed since the previous present or wait count as held until the next one), without
    // presenting anything.
    virtual void wait_events(std::chrono::milliseconds timeout) = 0;
    // A short text drawn over the presented picture by the renderer, never into the picture itself;
    // empty shows none. It shows from the next present or redraw.
    virtual void set_message(std::string text) = 0;
    // Shows the last presented picture again with the current message, at once.
    virtual Result<void, std::string> redraw() = 0;
    // Every key press (not key repeats) since the previous call, in order, whether still held or not,
    // a key as often as it was pressed: the hotkeys act on presses, so that no tap is lost, merged
    // with another or counted twice however the loop runs.
    virtual std::vector<HostKey> take_presses() = 0;
    // The files dropped onto the window since the previous call, in order.
    virtual std::vector<std::filesystem::path> take_dropped_files() = 0;
    // Fullscreen as `--fullscreen` makes it (topmost, the screen's size, at the origin), or back to
    // the size and place the window had before; `windowed` is the size when it has never had one.
    virtual Result<void, std::string> set_fullscreen(bool on, ClientSize windowed) = 0;
};

// Creates windows and reads the primary screen size; errors are the platform's own texts.
class WindowPlatform {
public:
    virtual ~WindowPlatform() = default;
    virtual Result<ClientSize, std::string> primary_screen_size() = 0;
    // The part of the primary screen that windows may take (without task bars, panels and docks).
    virtual Result<ScreenArea, std::string> usable_screen_area() = 0;
    virtual Result<std::unique_ptr<Window>, std::string> create_window(const WindowSpec& window_spec) = 0;
    // The user's data folder for marvex (quick saves and screenshots go below it), made when
    // missing; the error says why there is none.
    virtual Result<std::filesystem::path, std::string> user_data_folder() = 0;
};

} // namespace marvex
