#include "platform/stop_request_system.hpp"

#include <signal.h>

namespace marvex::stop_handlers {
namespace {

struct sigaction g_previous_int {};
struct sigaction g_previous_term {};

void on_signal(int number)
{
    record(number == SIGINT ? StopSignal::Interrupt : StopSignal::Terminate);
}

void install_one(int number, struct sigaction& previous)
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal of the kind finds the default action again.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(number, &action, &previous);
}

} // namespace

void install()
{
    install_one(SIGINT, g_previous_int);
    install_one(SIGTERM, g_previous_term);
}

void remove()
{
    sigaction(SIGINT, &g_previous_int, nullptr);
    sigaction(SIGTERM, &g_previous_term, nullptr);
}

} // namespace marvex::stop_handlers
