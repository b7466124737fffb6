#include "PeerSession.h"

#include "platform/net/Winsock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace plat;

namespace {
CComms* g_target = nullptr;
int g_next = 0;

LRESULT ForwardSocketNotices(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1 && g_target)
        return g_target->OnSocketEvent(static_cast<SOCKET>(wParam), lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

PeerSession::PeerSession(int subnet, bool drivenClock)
{
    const int host = 2 + (g_next++ % 250);
    ip = "127.0." + std::to_string(subnet) + "." + std::to_string(host);
    if (drivenClock)
        clock = std::make_unique<DrivenClock>(1000);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    WNDCLASSA wc;
    wc.lpfnWndProc = ForwardSocketNotices;
    wc.lpszClassName = "PeerSessionWindow";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "PeerSessionWindow", "", WS_POPUP, 0, 0, 16, 16);
    g_target = &comms;
    peer::PeerConfig config;
    config.address = ip;
    servers = std::make_unique<peer::Peer>(config);
    servers->Start();
    comms.SetLocalPorts(20000);
    comms.SetLocalAddress(ip.c_str());
    comms.Init(window);
}

PeerSession::~PeerSession()
{
    comms.Stop();
    g_target = nullptr;
    servers->Stop();
    servers.reset();
    DestroyWindow(window);
    UnregisterClassA("PeerSessionWindow");
    WSACleanup();
}

void PeerSession::Advance(uint32_t ms)
{
    if (clock)
        clock->Advance(ms);
}

void PeerSession::Step()
{
    MSG msg;
    for (int i = 0; i < 64 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
    if (pollEachStep) {
        uint8_t buffer[1024] = {};
        NetMessage m{0, 0, buffer};
        const int r = comms.Poll(m);
        if (r > 0)
            events.push_back(Event{m.id, peer::Bytes(buffer, buffer + m.length), r});
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

bool PeerSession::StepUntil(const std::function<bool()>& pred, int bound)
{
    for (int i = 0; i < bound; ++i) {
        if (pred())
            return true;
        Step();
    }
    return pred();
}

bool PeerSession::Saw(uint16_t id) const
{
    return std::any_of(events.begin(), events.end(), [id](const Event& e) { return e.id == id; });
}

bool PeerSession::WaitEvent(uint16_t id, int bound)
{
    return StepUntil([&] { return Saw(id); }, bound);
}

void PeerSession::InstallWorld()
{
    peer::Account account;
    account.name = "hero";
    account.passwordHash = "0123456789abcdef0123456789abcdef";
    servers->AddAccount(account);
    servers->SetWorlds({{"Amber", ip, 1}});
    peer::ZoneData zone;
    zone.scene = 7;
    zone.characterId = 0x1234;
    zone.x = 1.5f;
    servers->SetZoneInfo(zone, ip);
}

bool PeerSession::EnterZone()
{
    InstallWorld();
    if (comms.Login(ip.c_str(), "hero", "0123456789abcdef0123456789abcdef") != 0 || !WaitEvent(netid::LOGGED_IN))
        return false;
    comms.GetWorld(3, nullptr);
    if (!WaitEvent(netid::WORLD_LIST))
        return false;
    comms.SelectWorld(1);
    if (!WaitEvent(netid::WORLD_ACCEPTED))
        return false;
    comms.RequestZone(0);
    return WaitEvent(netid::OK_TO_PLAY);
}
