#include "gui/GUIObject.h"

#include "GUITestObjects.h"
#include "platform/core/Clock.h"
#include "renderer/Renderer.h"
#include "tests/renderer/MemoryFileLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A renderer without a device whose eight stage shaders take GUI items (stage shader 7) into pass 0, where
// the test reads them back in queue order.
class GUIDraw : public testing::Test {
protected:
    void SetUp() override {
        m_locator.Use(reinterpret_cast<const uint8_t*>(m_list.data()), m_list.size());
        m_renderer.SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr), 0);
        ASSERT_EQ(m_renderer.StageShaders().size(), 8u);
        m_renderer.PassTable().Build(1, m_renderer.StageShaders());
        m_renderer.BeginFrame(0, 0);
    }
    const std::vector<ScreenItem*>& Queued() { return m_renderer.PassTable().Opaque(0); }
    // Which of the objects each queued item draws: "<name>" for a quad, "<name>-" for an outline.
    std::string Order(const std::vector<std::pair<std::string, CGUIObject*>>& named) {
        std::string out;
        for (const ScreenItem* item : Queued()) {
            for (const auto& [name, o] : named) {
                if (item->desc.vertices == o->GetVertices().data()) out += name + " ";
                if (item->desc.vertices == o->GetOutline().data()) out += name + "- ";
            }
        }
        return out;
    }
    static std::unique_ptr<CGUIImage> Image(float left) {
        auto image = std::make_unique<CGUIImage>();
        image->InitFromProject(nullptr, Rect(left, 0, left + 9, 9));
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        image->SetTexCoords(uv);
        return image;
    }

    const std::string m_list = "g0 g1 g2 g3 g4 g5 g6 g7";
    MemoryFileLocator m_locator;
    CZPH_Renderer m_renderer;
    CZPH_UserShader m_own, m_given;
};

} // namespace

TEST_F(GUIDraw, QueuesTheQuadAsAScreenItemOfTheGUIStageShader) {
    auto image = Image(0);
    image->SetRenderer(&m_renderer);
    image->SetColour(0x80FF8000u);
    image->SetUserShader(&m_own);
    CZPH_Texture texture, other;
    image->SetTexture(&texture, nullptr);
    image->Draw(nullptr);
    ASSERT_EQ(Queued().size(), 1u);
    const DrawDesc& d = Queued()[0]->desc;
    EXPECT_EQ(d.stageShader, 7);
    EXPECT_EQ(d.primitiveType, plat::D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(d.primitiveCount, 2u);
    EXPECT_EQ(d.vertexCount, 4u);
    EXPECT_EQ(d.fvf, 0x144u);
    EXPECT_EQ(d.stride, 28u);
    EXPECT_EQ(d.indices, nullptr);
    EXPECT_EQ(d.freesArrays, 0);
    EXPECT_EQ(d.userShader, &m_own);
    EXPECT_EQ(d.textures.textures[0], &texture);
    EXPECT_EQ(d.textures.count, 1);
    for (const GUIVertex& v : image->GetVertices()) {
        EXPECT_EQ(v.colour, 0x80FF8000u);
        EXPECT_EQ(v.z, 0.0f);
    }

    image->SetOverrideTexture(&other);
    image->Draw(&m_given);
    ASSERT_EQ(Queued().size(), 2u);
    EXPECT_EQ(Queued()[1]->desc.textures.textures[0], &other);
    EXPECT_EQ(Queued()[1]->desc.userShader, &m_given);

    DrawDesc record;
    record.stageShader = 3;
    image->SetDrawRecord(&record);
    image->Draw(&m_given);
    ASSERT_EQ(Queued().size(), 3u);
    EXPECT_EQ(Queued()[2]->desc.stageShader, 3);      // the record as prepared
    EXPECT_EQ(record.userShader, &m_given);             // with the shader given

    auto plain = Image(0);
    plain->SetRenderer(&m_renderer);
    plain->Draw(nullptr);
    EXPECT_EQ(Queued()[3]->desc.textures.count, 0);     // untextured
}

TEST_F(GUIDraw, ColoursByKindStateAndFlash) {
    plat::DrivenClock clock(0);
    struct Case {
        const char* what;
        int32_t type;
        bool enabled, flashing;
        uint32_t tick;
        uint32_t colour;
    };
    const Case cases[] = {
        {"enabled object", CGUIObject::kTypeImage, true, false, 0, 0x11223344u},
        {"disabled object", CGUIObject::kTypeImage, false, false, 0, 0xFF808080u},
        {"flashing, first half second", CGUIObject::kTypeImage, true, true, 1500, 0xFF00FF00u},
        {"flashing, second half second", CGUIObject::kTypeImage, true, true, 1501, 0x11223344u},
        {"disabled and flashing", CGUIObject::kTypeImage, false, true, 1000, 0xFF808080u},
        {"text box: white", CGUIObject::kTypeTextBox, true, false, 0, 0xFFFFFFFFu},
        {"disabled text box: white, its texels are grey", CGUIObject::kTypeTextBox, false, false, 0, 0xFFFFFFFFu},
        {"flashing text box", CGUIObject::kTypeTextBox, true, true, 200, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(c.tick);
        CGUIObject o(c.type);
        o.InitFromProject(&m_renderer, Rect(0, 0, 9, 9));
        o.SetColour(0x11223344u);
        o.SetFlashColour(0xFF00FF00u);
        o.SetEnabled(c.enabled ? 1 : 0);
        if (c.flashing) o.StartFlash();
        o.Draw(nullptr);
        EXPECT_EQ(o.GetVertices()[2].colour, c.colour);
    }
}

TEST_F(GUIDraw, OrderOfPartsDecorationsOutlineAndChildren) {
    auto root = Image(0);
    root->SetRenderer(&m_renderer);
    root->ShowOutline();
    std::vector<std::pair<std::string, CGUIObject*>> named{{"root", root.get()}};
    for (const char* name : {"p1", "p2"}) {
        auto part = Image(20);
        part->SetRenderer(&m_renderer);
        named.emplace_back(name, part.get());
        root->GetPartList().Append(part.release());
    }
    for (const char* name : {"d1", "d2"}) {
        auto decoration = Image(40);
        decoration->SetRenderer(&m_renderer);
        named.emplace_back(name, decoration.get());
        root->GetDecorationList().Append(decoration.release());
    }
    for (const char* name : {"c1", "c2"}) {
        auto child = Image(60);
        child->SetRenderer(&m_renderer);
        named.emplace_back(name, child.get());
        root->GetChildList().Append(child.release());
    }
    root->Draw(nullptr);
    EXPECT_EQ(Order(named), "root p2 p1 d1 d2 root- c1 c2 ");

    m_renderer.BeginFrame(0, 0);
    m_renderer.EndFrame(0);
    const float none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    root->SetTexCoords(none);   // a quad at u -1 is not drawn; the rest is
    root->Draw(nullptr);
    EXPECT_EQ(Order(named), "p2 p1 d1 d2 root- c1 c2 ");

    m_renderer.BeginFrame(0, 0);
    m_renderer.EndFrame(0);
    root->SetContainer(1);      // a container draws only its outline and children
    root->Draw(nullptr);
    EXPECT_EQ(Order(named), "root- c1 c2 ");

    m_renderer.BeginFrame(0, 0);
    m_renderer.EndFrame(0);
    root->Show(0);
    root->Draw(nullptr);
    EXPECT_EQ(Order(named), "");

    const DrawDesc* outline = nullptr;
    root->Show(1);
    root->Draw(nullptr);
    for (const ScreenItem* item : Queued())
        if (item->desc.vertices == root->GetOutline().data()) outline = &item->desc;
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->primitiveType, plat::D3DPT_LINELIST);
    EXPECT_EQ(outline->primitiveCount, 4u);
    EXPECT_EQ(outline->vertexCount, 8u);
    EXPECT_EQ(outline->fvf, 0x144u);
}
