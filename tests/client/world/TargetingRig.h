#pragma once
#include "tests/client/app/FrameRig.h"
#include "tests/client/app/InputFixture.h"

#include "client/frontend/UIEvent.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "gui/GUIGauge.h"
#include "gui/GUITextBox.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The game in a world of made-up characters, its own UI controller on the datagen game project, the texts of
// the targeting and HUD work loaded, requests decoded by the zone's own decoder; the clock is driven.
struct TargetingRig : FrameRig {
    explicit TargetingRig(std::vector<std::pair<uint32_t, std::u16string>> texts = {}) {
        texts.insert(texts.end(), {{105, u"(Player %u targeted) VAL"}, {106, u"(Target %u) VAL"}, {139, u"Nobody near"},
                                   {1040, u"Not now"}, {1059, u"Too far to approach"}, {1105, u"No target"},
                                   {2095, u"Following"}, {2096, u"Stopped following"}, {2097, u"Too far to follow"},
                                   {1585, u"Neutral"}, {1586, u"Ally"}, {1587, u"Party"}, {1588, u"Friend"},
                                   {1589, u"Rival"}, {1590, u"Enemy"}, {1591, u"Outlaw"}, {55003, u"Clan Three"},
                                   {55004, u""}});
        LoadTexts(*game, folder, texts);
        game->SetEngineLinks(game->Engine(), &registry);
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        Ui().SetOwner(game.get());
        EXPECT_EQ(game->LoadUIProject("game.prj", CMVL_UIEvent::kStateWorld), 1);
        Ui().ResetGameUI();
        Take();
    }
    ~TargetingRig() { Ui().AttachProject(nullptr); }

    CMVL_UIEvent& Ui() { return game->m_uiEvent; }

    // A character at the point with an engine character (or without one), in the record's iteration order.
    MVL_CharacterRecord& Character(uint32_t id, uint8_t kind, float x, float z = 0.0f, bool engine = true) {
        Matrix4 world(true);
        world.m[3][0] = x;
        world.m[3][2] = z;
        MVL_CharacterRecord& r = *game->m_data.CreateCharacter(id);
        if (engine) r.engineHandle = kind == 1 ? registry.CreatePC(id, 1, world) : registry.CreateNPC(id, 1, world);
        r.kind = kind;
        r.x = x;
        r.z = z;
        r.lastUpdateTick = clock.Now();
        return r;
    }
    void Select(uint32_t id, int32_t quiet = 1) { game->SelectTarget(registry.Find(id), quiet); }
    uint32_t Target() const { return game->m_data.m_stateWords[CMVL_Data::kSelectedTarget]; }

    std::u16string Text(uint32_t id) {
        char16_t buffer[256];
        const int32_t n = Ui().GetObjectText(id, 0, buffer, 256);
        return n < 0 ? u"(none)" : std::u16string(buffer, static_cast<size_t>(n));
    }
    uint32_t TextColour(uint32_t id) {
        auto* box = dynamic_cast<CGUITextBox*>(Ui().FindObject(id));
        return box && box->Layout().Count() > 0 ? box->Layout().At(0).colour : 0;
    }
    bool Shown(uint32_t id) {
        CGUIObject* o = Ui().FindObject(id);
        return o && o->IsShown();
    }
    // The names of the requests sent since the last Take, as the zone decodes them.
    std::vector<std::string> Sent() {
        std::vector<std::string> names;
        for (const ScriptedMessages::Sent& s : net.sent) {
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
            names.push_back(d.form ? d.form->name : "?");
        }
        return names;
    }

    plat::DrivenClock clock{50000};
    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
};
