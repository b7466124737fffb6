#pragma once
#include "platform/net/Winsock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <optional>

// Winsock started for the test's lifetime, a window to receive notifications, and loopback addresses.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::WSADATA data;
        ASSERT_EQ(plat::WSAStartup(plat::MAKEWORD(2, 2), &data), 0);
        plat::WNDCLASSA wc;
        wc.lpfnWndProc = plat::DefWindowProcA;
        wc.lpszClassName = "NetTestWindow";
        plat::RegisterClassA(&wc);
        m_window = plat::CreateWindowExA(0, "NetTestWindow", "", plat::WS_POPUP, 0, 0, 16, 16);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        plat::DestroyWindow(m_window);
        plat::UnregisterClassA("NetTestWindow");
        plat::WSACleanup();
    }

    static plat::sockaddr_in Address(const char* ip, uint16_t port)
    {
        plat::sockaddr_in a;
        a.sin_family = plat::AF_INET;
        a.sin_port = plat::htons(port);
        a.sin_addr.s_addr = plat::inet_addr(ip);
        return a;
    }
    static const plat::sockaddr* As(const plat::sockaddr_in& a) { return reinterpret_cast<const plat::sockaddr*>(&a); }

    // A socket bound to ip with an ephemeral port; its address, port included, in *bound.
    static plat::SOCKET Bound(int type, const char* ip, plat::sockaddr_in* bound)
    {
        plat::SOCKET s = plat::socket(plat::AF_INET, type, 0);
        plat::sockaddr_in a = Address(ip, 0);
        EXPECT_EQ(plat::bind(s, As(a), sizeof a), 0);
        int length = sizeof *bound;
        EXPECT_EQ(plat::getsockname(s, reinterpret_cast<plat::sockaddr*>(bound), &length), 0);
        return s;
    }

    // The next socket notification, looking at the queue a bounded number of times; none when nothing
    // is ready. Loopback delivers at once, so a notification is due as soon as the peer's call returned.
    std::optional<plat::MSG> NextNotice()
    {
        plat::MSG msg;
        for (int i = 0; i < 50; ++i) {
            if (plat::PeekMessageA(&msg, m_window, 0, 0, plat::PM_REMOVE))
                return msg;
        }
        return std::nullopt;
    }

    plat::HWND m_window = nullptr;
};

inline constexpr plat::UINT kSocketMessage = plat::WM_USER + 1;
