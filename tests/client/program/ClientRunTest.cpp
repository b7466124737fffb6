#include "ClientProcess.h"

#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/Peer.h"

#include <crypt.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
constexpr int kReportBoundMs = 120000;
// The servers of this test, named by the client's login server list in place of the sample set's address.
constexpr const char* kServerAddress = "127.0.36.2";
constexpr const char* kUser = "demo";
constexpr const char* kPassword = "morvalen";

std::string Hash(const char* password) {
    auto data = std::make_unique<crypt_data>();
    return crypt_r(password, std::string(password, 2).c_str(), data.get());
}

// A 24-bit bottom-up BMP as the renderer writes its pictures: blue, green, red per pixel.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || U16(28) != 24) return false;
        width = static_cast<int32_t>(U32(18));
        height = static_cast<int32_t>(U32(22));
        return width > 0 && height > 0 && bytes.size() >= 54 + static_cast<size_t>(Stride()) * height;
    }
    // 0xRRGGBB of the pixel, rows counted from the top.
    uint32_t At(int32_t x, int32_t y) const {
        const size_t at = 54 + static_cast<size_t>(height - 1 - y) * Stride() + static_cast<size_t>(x) * 3;
        return static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at];
    }

private:
    int32_t Stride() const { return (width * 3 + 3) & ~3; }
    uint32_t U16(size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The client program as a player starts it: in a window of an X server, on the sample data set, with the
// launcher's token and the report word.
class ClientRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
        folder.Write("forumdatas.txt", std::string(kServerAddress) + "\r\n");
        peer::PeerConfig config;
        config.address = kServerAddress;
        servers = std::make_unique<peer::Peer>(config);
        peer::Account account;
        account.name = kUser;
        account.passwordHash = Hash(kPassword);
        servers->AddAccount(account);
        ASSERT_TRUE(servers->Start());
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        client = std::make_unique<ChildProcess>(
            MVL_CLIENT_PROGRAM,
            // The multi-client token too: a client or test of another run on this machine holds the one-client lock.
            std::vector<std::string>{datagen::kSampleLauncherToken, datagen::kSampleMultiClientToken, "--report"},
            folder.Path(),
            std::vector<std::string>{"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null",
                                     "ASAN_OPTIONS=detect_leaks=0"},
            -1, SIGKILL);
        ASSERT_TRUE(client->Started());
    }

    void TearDown() override {
        client.reset();
        if (servers) servers->Stop();
    }

    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
    XServer x;
    std::unique_ptr<ChildProcess> client;
    std::vector<std::string> seen;
};

TEST_F(ClientRun, ReachesTheTitleScreen) {
    ASSERT_TRUE(client->WaitForLine("ui state 0x1000", kReportBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(seen.back(), "ui state 0x1000 windows 3");
    ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
    ASSERT_EQ(seen.back(), "picture title_screen.bmp");

    Picture picture;
    ASSERT_TRUE(picture.Load(folder.Unix("title_screen.bmp")));
    EXPECT_EQ(picture.width, datagen::kSampleScreenWidth);
    EXPECT_EQ(picture.height, datagen::kSampleScreenHeight);
    // The title frame fills the screen; its first button (5) stands at (4, 4), 40 by 16 pixels, the next (6)
    // 44 pixels to the right. Each object of the sample projects is drawn in a colour of its own; the cursor
    // covers the screen's top-left 24 pixels.
    const uint32_t button5 = datagen::GameUIColour(5) & 0xFFFFFF;
    EXPECT_EQ(picture.At(24, 4), button5);
    EXPECT_EQ(picture.At(30, 12), button5);
    EXPECT_EQ(picture.At(42, 18), button5);
    EXPECT_EQ(picture.At(68, 12), datagen::GameUIColour(6) & 0xFFFFFF);
    EXPECT_EQ(picture.At(24, 30), datagen::GameUIColour(3) & 0xFFFFFF) << "the frame below the buttons";
    EXPECT_EQ(picture.At(500, 400), datagen::GameUIColour(3) & 0xFFFFFF) << "where the hidden login window lies";
}

}  // namespace
