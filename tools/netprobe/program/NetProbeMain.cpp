// netprobe: drives the network client against an authentication server and prints what arrives.
#include "tools/netprobe/Probe.h"

#include "platform/core/Clock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace plat;

namespace {
// Lets the window procedure reach the CComms that lives only inside main's inner block. It is null
// outside that block, so a late notification goes to DefWindowProcA.
CComms* g_comms = nullptr;

LRESULT ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1 && g_comms)
        return g_comms->OnSocketEvent(static_cast<SOCKET>(wParam), lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
} // namespace

int main(int argc, char** argv)
{
    ProbeOptions options;
    std::string error;
    // Bad arguments exit with 2, kept apart from the 0 or 1 that a run returns.
    if (!ParseProbeArgs(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "netprobe: %s\n%s", error.c_str(), ProbeUsage());
        return 2;
    }
    WNDCLASSA wc;
    wc.lpfnWndProc = ProbeWindowProc;
    wc.lpszClassName = "NetProbeWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "NetProbeWindow", "netprobe", WS_POPUP, 0, 0, 16, 16);
    if (!window) {
        std::fprintf(stderr, "netprobe: no window for socket notifications (set SDL_VIDEODRIVER=offscreen)\n");
        return 2;
    }
    int result = 1;
    {
        CComms comms;
        g_comms = &comms;
        comms.SetLocalAddress(options.localAddress.c_str());
        comms.SetLocalPorts(options.localPort);
        comms.Init(window);
        CProbe probe(comms, options, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        if (probe.Begin() == 0) {
            const uint32_t start = GetTickCount();
            bool running = true;
            // The elapsed time is an unsigned difference, so the limit holds across a tick-count
            // wrap. The largest allowed value, 86400 seconds times 1000, still fits in 32 bits.
            while (running && GetTickCount() - start < options.seconds * 1000) {
                MSG msg;
                // Pending window messages are dispatched first so that socket notifications reach
                // CComms before Step polls it.
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageA(&msg);
                running = probe.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // If the loop is still running, the clock ran out, and that counts as 0.
            result = running ? 0 : probe.Result();
        }
        // Stop runs while g_comms still points at comms and before comms is destroyed.
        comms.Stop();
        g_comms = nullptr;
    }
    DestroyWindow(window);
    UnregisterClassA("NetProbeWindow");
    return result;
}
