// The effect manager's two render lists over the real particle batches: what the scene's drawing and the
// characters queue is drawn in the pass it belongs to, each batch becomes one queued item at the flush,
// and the frame's update empties the lists and the batches.
#include "Engine/world/VFXManager.h"
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One sprite of a 4 x 4 texture; flags 2 draws it with the second list.
std::vector<uint8_t> SpriteEffect(const char* texture, uint32_t flags) {
    // One sprite with a 4-texel frame and a single frame. The effect file's flags decide which
    // render list it goes to.
    datagen::VfxElement sprite;
    sprite.kind = 3;
    sprite.texture = texture;
    sprite.frameSize = 4;
    sprite.frameCount = 1;
    datagen::VfxFile f;
    f.flags = flags;
    f.elements = {sprite};
    return datagen::WriteVfxFile(f);
}

} // namespace

// The fixture makes two effects: "first.zfx" on "a.tga" and "second.zfx", in the second list, on
// "b.tga". It also holds its own reference to each one's batch so that their particle counts can
// be read. TearDown gives both references back before the manager goes.
class VFXManagerDraw : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("first.zfx", SpriteEffect("a.tga", 0));
        m_data.Write("second.zfx", SpriteEffect("b.tga", CZPH_VFX::kSecondList));
        m_engine.locator = &m_locator;
        m_engine.scene = &m_scene;
        m_manager = std::make_unique<CZPH_VFXManager>(m_renderer.get());
        m_manager->SetEngine(&m_engine);
        m_first = m_manager->CreateByName("first.zfx", Matrix4(true), nullptr, 0.0f);
        m_second = m_manager->CreateByName("second.zfx", Matrix4(true), nullptr, 0.0f);
        ASSERT_NE(m_first, nullptr);
        ASSERT_NE(m_second, nullptr);
        m_firstBatch = m_manager->GetBatch("a.tga", "", 4, 1, 0);
        m_secondBatch = m_manager->GetBatch("b.tga", "", 4, 1, 0);
        ASSERT_NE(m_firstBatch, nullptr);
        ASSERT_NE(m_secondBatch, nullptr);
    }
    void TearDown() override {
        m_manager->ReleaseBatch(m_firstBatch);
        m_manager->ReleaseBatch(m_secondBatch);
        m_manager.reset();
        WorldDeviceTest::TearDown();
    }

    // The two batches' particle counts, and how many items the renderer has queued so far.
    struct Drawn {
        int32_t first, second;
        size_t items;
    };
    Drawn Now() { return {m_firstBatch->Count(), m_secondBatch->Count(), Queued().size()}; }

    vfxfix::EffectScene m_scene;
    vfxfix::RecordingVFXEngine m_engine;
    std::unique_ptr<CZPH_VFXManager> m_manager;
    CZPH_VFXInstance* m_first = nullptr;
    CZPH_VFXInstance* m_second = nullptr;
    CZPH_ParticleBatch* m_firstBatch = nullptr;
    CZPH_ParticleBatch* m_secondBatch = nullptr;
};

// The steps run in order and build on each other. Drawing the entities only queues them.
// RenderSecondList fills b's batch without queuing an item. RenderQueued draws the first list and
// then flushes each batch into one item. The queued-item count never drops, since Update empties
// only the lists and batches. The last step queues the first effect at level 2.
TEST_F(VFXManagerDraw, EachListInItsPass) {
    struct Step { const char* what; std::function<void()> run; Drawn drawn; };
    const Step steps[] = {
        {"the scene draws both entities: queued only", [&] {
             m_first->Entity().Render(nullptr, 1.0f);
             m_second->Entity().Render(nullptr, 1.0f);
         }, {0, 0, 0}},
        {"the second list in the scene's pass", [&] { m_manager->RenderSecondList(); }, {0, 1, 0}},
        {"the first list in pass 9, then the flush", [&] { m_manager->RenderQueued(); }, {1, 1, 2}},
        {"the frame's update empties batches and lists", [&] { m_manager->Update(0.1f); }, {0, 0, 2}},
        {"nothing left to draw", [&] {
             m_manager->RenderSecondList();
             m_manager->RenderQueued();
         }, {0, 0, 2}},
        {"a character queues its effect", [&] {
             m_manager->QueueRender(m_first, 2);
             m_manager->RenderQueued();
         }, {1, 0, 3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        const Drawn d = Now();
        EXPECT_EQ(d.first, s.drawn.first);
        EXPECT_EQ(d.second, s.drawn.second);
        EXPECT_EQ(d.items, s.drawn.items);
    }
    // QueueRender's second argument became the effect's level of detail.
    EXPECT_EQ(m_first->Lod(), 2);
}

// Once the fixture's own references are given back, the two effects still hold one batch each.
// ClearCache drops both.
TEST_F(VFXManagerDraw, ClearCacheGivesEveryBatchBack) {
    m_manager->ReleaseBatch(m_firstBatch);
    m_manager->ReleaseBatch(m_secondBatch);
    m_firstBatch = m_secondBatch = nullptr;
    EXPECT_EQ(m_manager->BatchCount(), 2u) << "held by the two effects";
    m_manager->ClearCache();
    EXPECT_EQ(m_manager->BatchCount(), 0u);
    // The batches are fetched again so that TearDown has references to release.
    m_firstBatch = m_manager->GetBatch("a.tga", "", 4, 1, 0);
    m_secondBatch = m_manager->GetBatch("b.tga", "", 4, 1, 0);
}
