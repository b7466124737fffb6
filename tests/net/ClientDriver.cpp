/*
 * Drives a network client for tests: the constructor gives the driver a loopback address, starts
 * Winsock and creates a small popup window whose procedure hands socket notices (WM_USER + 1) to
 * the client's OnSocketEvent through a file-wide pointer. Step pumps waiting window messages, runs
 * the servers' share through the virtual Serve, then polls once and records a positive result as
 * an Event. StepUntil and WaitEvent repeat Step against a bound, while Saw, Last and TakeEvents
 * read the collected events.
 */
#include "ClientDriver.h"

#include "platform/net/Winsock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace plat;

namespace {
// Set by the latest constructor and cleared by any destructor, so notices reach only the most
// recently built driver's client.
CComms* g_target = nullptr;
// Gives each driver its host number: the third driver (counter 2) gets host 4, and after 250
// drivers the numbers repeat from 2.
int g_nextHost = 0;

LRESULT ForwardSocketNotices(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Once the destructor has cleared the target, late notices fall through to DefWindowProcA.
    if (message == WM_USER + 1 && g_target)
        return g_target->OnSocketEvent(static_cast<SOCKET>(wParam), lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

// ownComms is declared before comms, so it already exists when comms binds to it for a driver
// without an external client.
ClientDriver::ClientDriver(int subnet, CComms* external)
    : ownComms(external ? nullptr : std::make_unique<CComms>()), comms(external ? *external : *ownComms)
{
    host = 2 + (g_nextHost++ % 250);
    ip = "127.0." + std::to_string(subnet) + "." + std::to_string(host);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    WNDCLASSA wc;
    wc.lpfnWndProc = ForwardSocketNotices;
    wc.lpszClassName = "ClientDriverWindow";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "ClientDriverWindow", "", WS_POPUP, 0, 0, 16, 16);
    g_target = &comms;
}

ClientDriver::~ClientDriver()
{
    g_target = nullptr;
    DestroyWindow(window);
    UnregisterClassA("ClientDriverWindow");
    WSACleanup();
}

void ClientDriver::Step()
{
    MSG msg;
    // At most 64 messages per step, so a steady stream of messages cannot keep a step from
    // reaching Serve and Poll.
    for (int i = 0; i < 64 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
    Serve();
    if (pollEachStep) {
        uint8_t buffer[1024] = {};
        NetMessage m{0, 0, buffer};
        // Only a positive result is kept, with the first m.length bytes of the buffer copied as
        // its payload.
        const int r = comms.Poll(m);
        if (r > 0)
            events.push_back(Event{m.id, std::vector<uint8_t>(buffer, buffer + m.length), r});
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

bool ClientDriver::StepUntil(const std::function<bool()>& pred, int bound)
{
    for (int i = 0; i < bound; ++i) {
        if (pred())
            return true;
        Step();
    }
    // One last check after the bound, so a predicate that became true on the final step still
    // counts.
    return pred();
}

bool ClientDriver::WaitEvent(uint16_t id, int bound)
{
    return StepUntil([&] { return Saw(id); }, bound);
}

bool ClientDriver::Saw(uint16_t id) const
{
    return std::any_of(events.begin(), events.end(), [id](const Event& e) { return e.id == id; });
}

ClientDriver::Event ClientDriver::Last(uint16_t id) const
{
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->id == id)
            return *it;
    return Event{};
}

std::vector<ClientDriver::Event> ClientDriver::TakeEvents()
{
    std::vector<Event> out;
    // Swapping leaves the driver's list empty, so the next call returns only newer events.
    out.swap(events);
    return out;
}
