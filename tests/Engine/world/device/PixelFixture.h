#pragma once
#include "tests/Engine/world/device/WorldFixture.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The world device test on a 160 x 120 screen where one unit of view space is 40 pixels, the origin at the
// screen's centre, +y up and depth 0 to 100 drawn without perspective; no pass culls, lights or tests
// depth. Draw captures the pixels of one whole frame.
class WorldPixelTest : public WorldDeviceTest {
protected:
    static constexpr uint32_t kScreenWidth = 160, kScreenHeight = 120;
    static constexpr float kPixelsPerUnit = 40.0f;

    WorldPixelTest() {
        m_width = kScreenWidth;
        m_height = kScreenHeight;
    }
    void SetUp() override {
        WorldDeviceTest::SetUp();
        OpenPasses();
        plat::D3DMATRIX projection{};
        projection.m[0][0] = 2 * kPixelsPerUnit / kScreenWidth;
        projection.m[1][1] = 2 * kPixelsPerUnit / kScreenHeight;
        projection.m[2][2] = 0.01f;
        projection.m[3][3] = 1.0f;
        m_renderer->StateCache().Projection(0) = projection;
        ASSERT_EQ(m_renderer->SetViewMatrix(Matrix4(true)), plat::S_OK);
    }
    // No pass culls, lights or tests depth (again after the stage shaders are loaded anew).
    void OpenPasses() {
        for (uint32_t p = 0; p < m_renderer->PassTable().PassCount(); ++p) {
            PassStateBlock& block = m_renderer->PassTable().Block(p);
            block.cullMode = PassStateBlock::kSet;
            block.cull = plat::D3DCULL_NONE;
            block.lightingMode = PassStateBlock::kOff;
            block.zMode = PassStateBlock::kOff;
        }
    }
    void TearDown() override {
        m_renderer->SetRenderFlags(0);
        WorldDeviceTest::TearDown();
    }

    // Runs queue in a frame drawn with the renderer flags given (kRenderNoVertexShader: the processor
    // path), presents it and keeps its pixels.
    void Draw(uint32_t flags, const std::function<void()>& queue) {
        m_renderer->SetRenderFlags(flags);
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        m_renderer->SetViewConstants();
        queue();
        m_renderer->EndFrame(0.0f);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), plat::D3D_OK);
        uint32_t width = 0, height = 0;
        m_pixels = m_renderer->CaptureScreen(&width, &height);
        ASSERT_EQ(width, kScreenWidth);
        ASSERT_EQ(height, kScreenHeight);
    }

    // Blue, green and red of the pixel in column x, row y from the top.
    const uint8_t* At(uint32_t x, uint32_t y) const { return &m_pixels[(size_t{y} * kScreenWidth + x) * 4]; }
    bool Lit(uint32_t x, uint32_t y) const {
        const uint8_t* p = At(x, y);
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
    // The texel of a coded texture (TextureTest::Tga) the pixel shows, as (x, y), or (-1, -1) for black.
    std::pair<int, int> TexelAt(uint32_t x, uint32_t y) const {
        if (!Lit(x, y)) return {-1, -1};
        return {At(x, y)[0], At(x, y)[1]};
    }
    size_t LitCount() const {
        size_t n = 0;
        for (uint32_t y = 0; y < kScreenHeight; ++y)
            for (uint32_t x = 0; x < kScreenWidth; ++x) n += Lit(x, y);
        return n;
    }
    // The runs of lit pixels along a row, as their first and last columns.
    std::vector<std::pair<uint32_t, uint32_t>> LitRuns(uint32_t row) const {
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            if (!Lit(x, row)) continue;
            if (runs.empty() || runs.back().second + 1 != x) runs.push_back({x, x});
            else runs.back().second = x;
        }
        return runs;
    }
    // The pixel that shows the view-space point (x, y).
    static std::pair<float, float> PixelOf(float x, float y) {
        return {kScreenWidth / 2.0f + x * kPixelsPerUnit, kScreenHeight / 2.0f - y * kPixelsPerUnit};
    }

    std::vector<uint8_t> m_pixels;
};
