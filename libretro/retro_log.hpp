#pragma once
// Log records through the frontend's log interface.
#include <libretro.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

namespace marvex::retro {

// A logger named `name` whose records (the message alone: the frontend adds its own prefix) go to
// `log` at the matching level, or to standard error when the frontend has no log interface.
std::shared_ptr<spdlog::logger> frontend_logger(const std::string& name, retro_log_printf_t log);

// Makes the player's log target write to the frontend for as long as the object lives, then
// takes it away again.
class PlayerLogRoute {
public:
    explicit PlayerLogRoute(retro_log_printf_t log);
    ~PlayerLogRoute();
    PlayerLogRoute(const PlayerLogRoute&) = delete;
    PlayerLogRoute& operator=(const PlayerLogRoute&) = delete;
};

} // namespace marvex::retro
