// One frame of the running client in the sample world with 100 characters walking (50 players and 50 beasts,
// made and moved by the peer's own messages: MOVEMENT, then PC_INFO or NPC_INFO, then a MOVEMENT for each
// character every tenth frame), updated and rendered on the offscreen device, beside the engine's frame of
// the same scene and the same characters with the game's layer taken off: the engine's owner does nothing and
// each character is put straight on the registry at the same place. The client is started as the program
// starts it (Run on the sample set) and enters the world from its first frame. Both sides are timed by the
// wall clock, alternately in each iteration: much of a frame is llvmpipe's threads. Prints
// "speed_vs_baseline" (the goal is at least 1 / 1.3) and, for each side, its slowest of the 100 frames over its
// median (the goal is at most 1.5).
#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleSession.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerOwnMovement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kFrames = 100;
constexpr uint32_t kPlayers = 50, kBeasts = 50;
constexpr uint32_t kFirstPlayer = 0x10000100, kFirstBeast = 0x40000100;
constexpr uint32_t kFrameMs = 16;
constexpr uint32_t kReportEvery = 10;          // frames between two MOVEMENTs of one character
constexpr uint32_t kLeadMs = 500;              // how far ahead of the clock a MOVEMENT's point lies
constexpr uint32_t kStart = 100000;

// The engine's owner without the game: it draws nothing and updates nothing.
class NoGame final : public CZPH_Application {
public:
    void Update(int32_t) override {}
    void Render(int32_t) override {}
};

// A character walking a ring of eight points about its own centre, one leg a second.
peer::Walker RingWalker(uint32_t id, uint32_t n) {
    peer::Walker w;
    w.id = id;
    w.stepMs = 1000;
    const float angle = static_cast<float>(n) * 0.7f;
    const float distance = 300.0f + static_cast<float>(n % 10) * 150.0f;
    const float cx = std::cos(angle) * distance, cz = std::sin(angle) * distance;
    for (int32_t k = 0; k <= 8; ++k) {
        const float a = static_cast<float>(k % 8) * 0.785398f;
        w.path.push_back({cx + std::cos(a) * 80.0f, 0.0f, cz + std::sin(a) * 80.0f});
    }
    return w;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Slowest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// Runs the measurement from the client's first frame, then ends the main loop.
class SessionFrames final : public CMVL_FrameObserver {
public:
    SessionFrames(benchmark::State& state, CMVL_Game& game, plat::DrivenClock& clock)
        : m_state(state), m_game(game), m_clock(clock) {}

    void OnFrame() override {
        if (m_done) return;
        m_done = true;
        if (!EnterWorld()) m_state.SkipWithError("the client did not enter the sample world");
        else if (!MakeCharacters()) m_state.SkipWithError("the characters were not made");
        else Measure();
        plat::PostQuitMessage(0);
    }
    bool Done() const { return m_done; }

private:
    void Receive(const peer::GameMessage& message) {
        m_game.SetReceived(message.id, message.payload.data(), static_cast<uint16_t>(message.payload.size()));
        m_game.ProcessGameMessage();
    }

    // OK_TO_PLAY as the zone sends it, the menu frames up to the one that acts on its entry event, then the
    // own character's data, which makes the world ready.
    bool EnterWorld() {
        plat::ByteWriter w;
        w.U32(datagen::kSampleWorldSceneId);
        w.U32(datagen::kSampleHeroId);
        w.U32(0);
        for (float v : datagen::kSampleWorldStart) w.F32(v);
        w.F32(0.0f);
        w.U32(0);
        const std::vector<uint8_t>& bytes = w.Data();
        m_game.SetReceived(0xA003, bytes.data(), static_cast<uint16_t>(bytes.size()));
        m_game.OnOkToPlay();
        for (int32_t frame = 0; frame < 10 && !m_game.m_inWorld; ++frame) m_game.Update(1);
        if (!m_game.m_inWorld || !m_game.m_engineObject.ActiveScene()) return false;
        peer::MessageValues v;
        v.values = {{"HP", 100}, {"MAX_HP", 100}, {"CHI", 40}, {"MAX_CHI", 40}, {"MOVE_MODE", 2}};
        Receive({0xD012, peer::EncodeOwnMovementMessage("PC_DATA", v)});
        return m_game.m_worldReady;
    }

    peer::GameMessage Movement(const peer::Walker& walker) {
        const uint32_t elapsed = m_clock.Now() - kStart + kLeadMs;
        return peer::WalkerMovement(walker, elapsed, m_clock.Now() + kLeadMs);
    }

    // Each character as the zone shows it: its first MOVEMENT makes the record, its info the model.
    bool MakeCharacters() {
        for (uint32_t n = 0; n < kPlayers + kBeasts; ++n) {
            const bool player = n < kPlayers;
            const uint32_t id = player ? kFirstPlayer + n : kFirstBeast + (n - kPlayers);
            m_walkers.push_back(RingWalker(id, n));
            Receive(Movement(m_walkers.back()));
            peer::MessageValues v;
            if (player) {
                v.values = {{"CHAR", id}, {"MODEL", 0}};
                v.texts["NAME"] = u"Walker";
                Receive(peer::EntityInfo("PC_INFO", id, v, 92));
            } else {
                v.values = {{"CHAR", id}, {"MODEL", datagen::kSampleBeastNpc}, {"NAME", datagen::kSampleBeastNameText}};
                Receive(peer::EntityInfo("NPC_INFO", id, v));
            }
            const MVL_CharacterRecord* record = m_game.m_data.FindCharacter(id);
            if (!record || !record->engineHandle) return false;
        }
        return true;
    }

    // The client's frame: this frame's MOVEMENTs through the dispatcher, then the engine's frame with the
    // game as its owner, as the main loop runs it in a world.
    void ClientFrame() {
        for (size_t i = m_frame % kReportEvery; i < m_walkers.size(); i += kReportEvery) Receive(Movement(m_walkers[i]));
        m_game.m_lastReceiveTick = m_clock.Now();
        m_game.m_engineObject.Update();
    }

    // The engine's frame alone: each character put on the registry where its walk has it, no game owner.
    void EngineFrame() {
        CZPH_ObjectRegistry* registry = m_game.Registry();
        const uint32_t elapsed = m_clock.Now() - kStart;
        for (const peer::Walker& walker : m_walkers) {
            const MVL_CharacterRecord* record = m_game.m_data.FindCharacter(walker.id);
            if (!record || !record->engineHandle) continue;
            const std::array<float, 3> p = peer::WalkerPosition(walker, elapsed);
            Matrix4 world(true);
            world.m[3][0] = p[0];
            world.m[3][1] = p[1];
            world.m[3][2] = p[2];
            registry->SetMatrix(record->engineHandle, world);
        }
        m_game.m_engineObject.Update();
    }

    double Timed(bool client) {
        m_clock.Advance(kFrameMs);
        if (client) m_game.m_engineObject.SetOwner(&m_game);
        else m_game.m_engineObject.SetOwner(&m_noGame);
        const Clock::time_point start = Clock::now();
        if (client) ClientFrame();
        else EngineFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ++m_frame;
        return seconds;
    }

    void Measure() {
        // A few frames first, so every model, texture and shader is made before the timing.
        for (int32_t i = 0; i < 10; ++i) {
            Timed(true);
            Timed(false);
        }
        std::vector<double> client, engine;
        bool engineFirst = false;   // alternated, so neither side always finds the caches warmed by the other
        for (auto _ : m_state) {
            const double first = Timed(!engineFirst);
            const double second = Timed(engineFirst);
            const double c = engineFirst ? second : first;
            client.push_back(c);
            engine.push_back(engineFirst ? first : second);
            m_state.SetIterationTime(c);
            engineFirst = !engineFirst;
        }
        m_game.m_engineObject.SetOwner(&m_game);
        double clientSum = 0.0, engineSum = 0.0;
        for (double s : client) clientSum += s;
        for (double s : engine) engineSum += s;
        m_state.counters["baseline_ns"] = benchmark::Counter(engineSum * 1e9, benchmark::Counter::kAvgIterations);
        m_state.counters["speed_vs_baseline"] = clientSum > 0.0 ? engineSum / clientSum : 0.0;
        const double clientMedian = Median(client), engineMedian = Median(engine);
        m_state.counters["slowest_over_median"] = clientMedian > 0.0 ? Slowest(client) / clientMedian : 0.0;
        m_state.counters["baseline_slowest_over_median"] = engineMedian > 0.0 ? Slowest(engine) / engineMedian : 0.0;
    }

    benchmark::State& m_state;
    CMVL_Game& m_game;
    plat::DrivenClock& m_clock;
    NoGame m_noGame;
    std::vector<peer::Walker> m_walkers;
    size_t m_frame = 0;
    bool m_done = false;
};

void ClientFrameWith100Characters(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    char pattern[] = "/tmp/session_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no working folder");
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string folder = pattern;
    std::filesystem::current_path(folder);
    if (datagen::WriteSampleSet(folder)) {
        plat::DrivenClock clock(kStart);
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        SessionFrames frames(state, *game, clock);
        game->AttachFrameObserver(&frames);
        const int32_t result = game->Run();
        if (result != 0 || !frames.Done()) state.SkipWithError("the client did not start");
        // The loop ended on the quit alone: the window is closed here, without the procedure's logout.
        game->AttachFrameObserver(nullptr);
        g_application = nullptr;
        plat::DestroyWindow(game->MainWindow());
        game.reset();
    } else {
        state.SkipWithError("the sample set was not written");
    }
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(ClientFrameWith100Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);

} // namespace

BENCHMARK_MAIN();
