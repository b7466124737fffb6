#pragma once
#include "Engine/model/Model.h"
#include "renderer/TextureManager.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The limb with its textures and shader named as the data folder holds them: skin 0 wears "limb.tga" and
// "detail.tga" with "limb.ush", skin 1 "limb_red.tga" and the same "detail.tga".
inline datagen::ModelFileDesc TestLimb(const std::function<void(datagen::ModelFileDesc&)>& change = {}) {
    datagen::ModelFileDesc desc = datagen::MakeLimbModel();
    desc.materials[0][0].textures = {"limb.tga", "detail.tga"};
    desc.materials[0][0].userShader = "limb.ush";
    desc.materials[0][1].textures = {"limb_red.tga", "detail.tga"};
    desc.materials[0][1].userShader = "";
    if (change) change(desc);
    return desc;
}

// Models over the renderer's real texture manager and user-shader cache on the offscreen device, with the
// limb's textures and shader in the data folder.
class ModelDeviceTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        m_data.Write("limb.tga", Tga(4, 4));
        m_data.Write("limb_red.tga", Tga(4, 4));
        m_data.Write("detail.tga", Tga(8, 8));
        m_data.Write("limb.ush", datagen::UserShaderWriter().Blend("ONE", "ZERO").Text());
        Start(true, 1);
        m_renderer->UserShaders().SetFileLocator(&m_locator);
    }

    // Parses a copy of exactly the file's bytes, so a read past them is caught.
    std::unique_ptr<CZPH_Model> Parsed(const datagen::ModelFileDesc& desc, int32_t pooled = 0) {
        auto model = std::make_unique<CZPH_Model>(&m_locator, m_renderer.get());
        const std::vector<uint8_t> bytes = datagen::WriteModelFile(desc);
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        EXPECT_EQ(model->Parse(copy.get(), bytes.size(), pooled), 0);
        return model;
    }

    int32_t Refs(const char* name) const {
        const CZPH_Texture* t = m_renderer->TextureManager().Find(name);
        return t ? t->refCount : 0;
    }
};
