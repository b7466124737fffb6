/*
 * Tests the label slots of CMVL_UIEvent: taking and freeing slots from the fixed pool, the draw
 * description each slot exposes, how PlaceLabel sizes and places the quad over a box in world
 * space, and how SetLabelText feeds a slot's text box texture into its quad. Also covers object
 * highlights timed on a driven clock, across a clock wrap, and the cap of thirty highlight slots.
 * Plain CMVL_UIEvent instances are used where no project is needed. The fixture tests attach a
 * project, so label boxes and GUI objects exist.
 */
#include "client/frontend/UIEvent.h"

#include "Engine/core/Geometry.h"
#include "Engine/core/MathLib.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

TEST(UIEventLabels, SlotsAreTakenLowestFirstAndFreedOnce) {
    CMVL_UIEvent ui;
    // Fills every slot first; each allocation must return the lowest free index, so the n-th call
    // returns n.
    for (int32_t i = 0; i < CMVL_UIEvent::kLabelSlots; ++i) ASSERT_EQ(ui.AllocLabel(), i);
    const struct {
        const char* what;
        std::function<int32_t()> act;
        int32_t result;
        int32_t free;
    } steps[] = {
        {"the 51st gets none", [&] { return ui.AllocLabel(); }, -1, 0},
        {"free 17", [&] { ui.FreeLabel(17); return 0; }, 0, 1},
        {"free 17 again", [&] { ui.FreeLabel(17); return 0; }, 0, 1},
        {"slots -1, 50 and 99 are no slots", [&] { ui.FreeLabel(-1); ui.FreeLabel(50); ui.FreeLabel(99); return 0; }, 0, 1},
        {"free 3", [&] { ui.FreeLabel(3); return 0; }, 0, 2},
        {"the lowest freed slot comes back", [&] { return ui.AllocLabel(); }, 3, 1},
        {"then the next", [&] { return ui.AllocLabel(); }, 17, 0},
    };
    // Steps run in order on one ui, so each free count depends on all earlier steps: a second free
    // of 17 and frees of slots outside the pool leave the count at 1.
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        EXPECT_EQ(st.act(), st.result);
        EXPECT_EQ(ui.GetFreeLabelCount(), st.free);
    }
    // Each description is a two-triangle quad. Indices 0,2,3 and 0,1,2 share the diagonal from
    // vertex 0 to vertex 2. The vertex pointer is the slot's own array, so writes through
    // GetLabelVertices show in the description.
    const DrawDesc* d = ui.GetLabelDesc(0);
    EXPECT_EQ(d->primitiveType, plat::D3DPT_TRIANGLELIST);
    EXPECT_EQ(d->vertexCount, 4u);
    EXPECT_EQ(d->primitiveCount, 2u);
    EXPECT_EQ(d->indexCount, 6u);
    EXPECT_EQ(std::vector<uint16_t>(d->indices, d->indices + 6), (std::vector<uint16_t>{0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(d->vertices, ui.GetLabelVertices(0));
    EXPECT_EQ(ui.GetLabelVertices(0)[2].diffuse, CMVL_UIEvent::kLabelColour);
    EXPECT_EQ(d->fvf, 0u);
    EXPECT_EQ(d->stageShader, 0);
    EXPECT_EQ(d->textures.count, 0);
    EXPECT_EQ(ui.GetLabelDesc(50), nullptr);

    ui.SetLabelText(0, u"no project", 10, 0, 0);   // no label boxes yet: nothing
    EXPECT_EQ(ui.GetLabelDesc(0)->textures.count, 0);
}

TEST(UIEventLabels, QuadCornersByHand) {
    CMVL_UIEvent ui;   // no renderer: the box is placed in its world space
    Matrix4 world(true);
    world.MakeTranslationXYZ(100, 50, 20);
    const Vector3 half(10, 30, 5);   // x 90 to 110, y 20 to 80, z 15 to 25
    // Worked through: the box centre x is 100, so a width of 225 gives -12.5 and 212.5. The box
    // top is y 80, so with raise 0 the bottom edge is 80 + 35 = 115, and a raise of 35 cancels the
    // lift and leaves it at 80. The quad is 18 high and sits at the centre z of 20.
    const struct {
        const char* what;
        float raise;
        float bottom;
    } cases[] = {
        {"raise 0 floats 35 above the box", 0, 115},
        {"raise 35 sits on the top of the box", 35, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.PlaceLabel(4, 1, half, world, c.raise);
        const PlainVertex* v = ui.GetLabelVertices(4);
        // Vertex order is top-left, top-right, bottom-right, bottom-left, matching the index list
        // checked in the first test.
        const float expected[4][3] = {
            {-12.5f, c.bottom + 18, 20}, {212.5f, c.bottom + 18, 20}, {212.5f, c.bottom, 20}, {-12.5f, c.bottom, 20}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v[i].position[k], expected[i][k]) << i << "," << k;
    }
    // Slots outside the pool are only required to return without effect.
    ui.PlaceLabel(-1, 1, half, world, 0);
    ui.PlaceLabel(50, 1, half, world, 0);
}

// Turned, tilted and scaled boxes near the origin, where a sum taken in another order shows: the label spans
// the x range of the engine's eight box corners and sits over their top, bit for bit.
TEST(UIEventLabels, TurnedBoxesAreBoundByTheirEngineCorners) {
    CMVL_UIEvent ui;
    // A fixed seed makes the 200 cases identical on every run.
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
        // Linear congruential step; the top 24 bits divided by 2^24 give a fraction in [0, 1),
        // scaled into [lo, hi).
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE(n);
        const Vector3 half(next(0.01f, 120.0f), next(0.01f, 120.0f), next(0.01f, 120.0f));
        Matrix4 turn, scale(true), world;
        turn.RotationEuler(next(-3.0f, 3.0f), next(-3.0f, 3.0f), next(-3.0f, 3.0f));
        scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = next(0.1f, 4.0f);
        // World is the product of the uniform scale and the rotation, with the translation written
        // into row 3 afterwards.
        MatrixMultiply(world, scale, turn);
        world.m[3][0] = next(-40.0f, 40.0f);
        world.m[3][1] = next(-40.0f, 40.0f);
        world.m[3][2] = next(-40.0f, 40.0f);
        Vector3 corners[8];
        // The expectations use the engine's own GetBoxCorners, and ASSERT_EQ compares floats
        // exactly, so the label must take the same corners summed in the same order.
        GetBoxCorners(world, half, corners);
        float minX = corners[0].x, maxX = corners[0].x, maxY = corners[0].y, minZ = corners[0].z, maxZ = corners[0].z;
        for (const Vector3& k : corners) {
            minX = std::min(minX, k.x);
            maxX = std::max(maxX, k.x);
            maxY = std::max(maxY, k.y);
            minZ = std::min(minZ, k.z);
            maxZ = std::max(maxZ, k.z);
        }
        ui.PlaceLabel(9, 1, half, world, 0);
        const PlainVertex* v = ui.GetLabelVertices(9);
        // X is centred on the corners' x range with width kLabelWidth. The top edge is kLabelLift
        // above the highest corner, and z is the middle of the z range.
        ASSERT_EQ(v[0].position[0], (minX + maxX - CMVL_UIEvent::kLabelWidth) / 2);
        ASSERT_EQ(v[1].position[0], (minX + maxX + CMVL_UIEvent::kLabelWidth) / 2);
        ASSERT_EQ(v[2].position[1], maxY + CMVL_UIEvent::kLabelLift);
        ASSERT_EQ(v[3].position[2], (minZ + maxZ) / 2);
    }
}

TEST_F(UIEventTest, LabelTextThroughItsLabelBox) {
    // Slot 7 gets a text box on first use. Its description then carries that box's texture as its
    // one texture.
    m_ui.SetLabelText(7, u"Wanderer", 8, 0xFFFF0000u, 0);
    CGUITextBox* box = m_ui.GetLabelBox(7);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), u"Wanderer");
    std::array<float, 8> coords;
    EXPECT_EQ(m_ui.GetLabelDesc(7)->textures.textures[0], box->GetTextureRect(coords));
    EXPECT_EQ(m_ui.GetLabelDesc(7)->textures.count, 1);
    const PlainVertex* v = m_ui.GetLabelVertices(7);
    // The quad's UVs are the text box's texture rect, one pair per vertex in the same corner
    // order.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].uv0[0], coords[i * 2]) << i;
        EXPECT_FLOAT_EQ(v[i].uv0[1], coords[i * 2 + 1]) << i;
    }
    EXPECT_FLOAT_EQ(v[1].uv0[0], 509.0f / 511);   // slot 7: row 3, second column
    // A null text of length 0 still rewrites the box, here to a single character because the last
    // argument is 2.
    m_ui.SetLabelText(7, nullptr, 0, 0, 2);
    EXPECT_EQ(box->GetLength(), 1);   // the icon alone
    m_ui.SetLabelText(-1, u"x", 1, 0, 0);
    m_ui.SetLabelText(50, u"x", 1, 0, 0);
}

TEST_F(UIEventTest, HighlightsOnTheDrivenClock) {
    // The driven clock starts at 1000 ms and moves only when a step sets or advances it.
    plat::DrivenClock clock(1000);
    CGUIObject& bag = Object<CGUIObject>(3);
    CGUIObject& map = Object<CGUIObject>(5);
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t count;
        int32_t bagFlashing, mapFlashing;
        uint32_t bagColour;
    } steps[] = {
        {"bag for 2000 ms in the default green", [&] { m_ui.HighlightObject(3, 1, 2000, 0); }, 1, 1, 0, 0xFF00FF00u},
        {"restarted in red at 1500 without a second slot",
         [&] { clock.Set(1500); m_ui.HighlightObject(3, 1, 2000, 0xFFFF0000u); }, 1, 1, 0, 0xFFFF0000u},
        {"map until switched off", [&] { m_ui.HighlightObject(5, 1, 0, 0xFF0000FFu); }, 2, 1, 1, 0xFFFF0000u},
        {"1999 ms after the restart", [&] { clock.Set(3499); m_ui.UpdateHighlights(); }, 2, 1, 1, 0xFFFF0000u},
        {"2000 ms after the restart", [&] { clock.Set(3500); m_ui.UpdateHighlights(); }, 1, 0, 1, 0xFFFF0000u},
        {"a day later the map still blinks", [&] { clock.Advance(86400000u); m_ui.UpdateHighlights(); }, 1, 0, 1,
         0xFFFF0000u},
        {"switched off", [&] { m_ui.HighlightObject(5, 0, 0, 0); }, 0, 0, 0, 0xFFFF0000u},
        {"switching off an object without a slot stops its blinking",
         [&] { bag.StartFlash(); m_ui.HighlightObject(3, 0, 0, 0); }, 0, 0, 0, 0xFFFF0000u},
        {"a missing object takes no slot", [&] { m_ui.HighlightObject(4000, 1, 0, 0); }, 0, 0, 0, 0xFFFF0000u},
        {"across the wrap: 1000 ms before it", [&] { clock.Set(0xFFFFFC18u); m_ui.HighlightObject(3, 1, 2000, 0); }, 1, 1,
         0, 0xFF00FF00u},
        {"10 ms after the wrap", [&] { clock.Advance(1010); m_ui.UpdateHighlights(); }, 1, 1, 0, 0xFF00FF00u},
        {"1999 ms in", [&] { clock.Advance(989); m_ui.UpdateHighlights(); }, 1, 1, 0, 0xFF00FF00u},
        {"2000 ms in", [&] { clock.Advance(1); m_ui.UpdateHighlights(); }, 0, 0, 0, 0xFF00FF00u},
    };
    // Steps share state. A restart reuses the object's slot, colour 0 falls back to green, and
    // duration 0 never expires. In the wrap case, 0xFFFFFC18 is 1000 ms before the 32-bit counter
    // wraps. 1010 ms later it reads 10, at 1999 ms it reads 999 and still blinks, and at 2000 ms
    // it reads 1000 and the slot ends. Elapsed time therefore survives the wrap.
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_EQ(m_ui.GetHighlightCount(), st.count);
        EXPECT_EQ(bag.IsFlashing(), st.bagFlashing);
        EXPECT_EQ(map.IsFlashing(), st.mapFlashing);
        EXPECT_EQ(bag.GetFlashColour(), st.bagColour);
    }
}

TEST_F(UIEventTest, ThirtyHighlightsAtMostAndClearing) {
    // Gathers up to 31 tooltip object ids, skipping any id equal to the one just before it, one
    // more than the cap.
    std::vector<uint32_t> ids;
    for (const auto& row : datagen::GameUITooltips())
        for (uint32_t id : row.objects)
            if (ids.size() < 31 && (ids.empty() || ids.back() != id)) ids.push_back(id);
    for (uint32_t id : ids) m_ui.HighlightObject(id, 1, 0, 0);
    // Only thirty slots exist, so the 31st highlight is dropped and its object never starts
    // blinking.
    EXPECT_EQ(m_ui.GetHighlightCount(), 30);
    EXPECT_EQ(Object<CGUIObject>(ids[30]).IsFlashing(), 0);   // dropped
    // Clearing with 0 empties the slots but leaves objects blinking; clearing with 1 also stops
    // them.
    m_ui.ClearHighlights(0);
    EXPECT_EQ(m_ui.GetHighlightCount(), 0);
    EXPECT_EQ(Object<CGUIObject>(ids[0]).IsFlashing(), 1);    // left blinking
    m_ui.HighlightObject(ids[0], 1, 0, 0);
    m_ui.ClearHighlights(1);
    EXPECT_EQ(Object<CGUIObject>(ids[0]).IsFlashing(), 0);
    m_ui.HighlightObject(ids[1], 1, 0, 0);
    Attach();   // the load deleted the highlighted object: the slot goes with it
    EXPECT_EQ(m_ui.GetHighlightCount(), 0);
    // Update and clear run after the reload with no slots left, so they have no deleted object to
    // reach.
    m_ui.UpdateHighlights();
    m_ui.ClearHighlights(1);
}
