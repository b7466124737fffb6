#pragma once
#include "tests/client/app/InputFixture.h"
#include "tests/client/app/ScriptedMessages.h"

#include "tests/client/world/OwnCharacterScene.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdint>
#include <vector>

// The game in a world it entered through its own world entry, its main window focused so held keys count,
// the requests it sends kept with their bytes; frames run through the game's update on the driven clock,
// the engine's frame timer moved on as the engine's frame would.
class MovementTest : public WindowInputTest {
protected:
    static constexpr uint32_t kOwnId = 0x10000001;

    void SetUp() override {
        WindowInputTest::SetUp();
        plat::SetFocus(window);
        game->AttachNetLink(&net);
        game->AttachScenePort(&scene);
        // No scene to collide with: the own character stays where it is placed.
        Engine().Camera().SetSceneContainer(nullptr);
        folder.MakeFolder("userdata");
        ASSERT_EQ(game->LoadAvatar(0x53), 1);
        game->EnterWorld(MVL_WorldEntryPoint{12, kOwnId, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        game->m_worldReady = true;
        Engine().Timer().Start();
        // Past the character's first three seconds, in which it takes no jump (the engine's steps are 75 ms
        // at most).
        for (int i = 0; i < 60; ++i) Frame(75);
        net.sent.clear();
        ports.Take();
    }
    void TearDown() override {
        game->ReleaseAvatar();
        game->AttachScenePort(nullptr);
        WindowInputTest::TearDown();
    }

    // One frame ms after the last: the engine's clock moves, the zone was heard from, the game updates.
    void Frame(uint32_t ms = 33) {
        clock.Advance(ms);
        Engine().Timer().Update();
        game->m_lastReceiveTick = clock.Now();
        game->Update(1);
    }
    CZPH_CharBase& Body() { return *scene.avatar->character; }
    // Moved by hand, the own record with it as the frame's movement would leave it.
    void PlaceAvatar(float x, float z) {
        Matrix4 m = Body().Matrix;
        m.m[3][0] = x;
        m.m[3][2] = z;
        Body().SetWorldMatrix(m);
        game->m_data.m_own.record.x = x;
        game->m_data.m_own.record.z = z;
    }
    // The requests sent since the last call as the zone's own decoder reads them.
    std::vector<peer::DecodedRequest> Requests() {
        std::vector<peer::DecodedRequest> out;
        for (const ScriptedMessages::Sent& s : net.sent) out.push_back(peer::DecodeZoneRequest(s.id, s.payload));
        net.sent.clear();
        return out;
    }
    std::vector<peer::DecodedRequest> Named(const char* name) {
        std::vector<peer::DecodedRequest> out;
        for (const peer::DecodedRequest& r : Requests())
            if (r.form && std::string(r.form->name) == name) out.push_back(r);
        return out;
    }

    plat::DrivenClock clock{100000};
    ScriptedMessages net;
    OwnCharacterScene scene;
};
