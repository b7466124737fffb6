#pragma once
#include "Engine/core/MathLib.h"
#include "platform/gfx/D3D9.h"
#include "renderer/ParameterRecord.h"
#include <cstdint>

class CZPH_FileLocator;
class CZPH_Renderer;

// A compiled shader file through the locator, made into a device shader; null when the file is missing,
// not whole 32-bit tokens, or refused by the device.
plat::IDirect3DVertexShader9* LoadVertexShaderFile(CZPH_Renderer* renderer, const char* name);
plat::IDirect3DPixelShader9* LoadPixelShaderFile(CZPH_Renderer* renderer, const char* name);

// A pixel effect an item may select. Apply binds the shader and sets its constants; false (nothing sent)
// when the shader did not load, so the item is not drawn.
class CZPH_PixelShader {
public:
    virtual ~CZPH_PixelShader() = default;
    virtual void Release() = 0;
    virtual plat::HRESULT Load(CZPH_Renderer* renderer) = 0;
    virtual bool Apply(const ParameterRecord& record) = 0;

protected:
    CZPH_Renderer* m_renderer = nullptr;
};

// The blur of the shadow renderer: pixel constant c1 from the four floats word 0 points to.
class CZPH_BlurPixelShader final : public CZPH_PixelShader {
public:
    void Release() override;
    plat::HRESULT Load(CZPH_Renderer* renderer) override;
    bool Apply(const ParameterRecord& record) override;

private:
    plat::IDirect3DPixelShader9* m_shader = nullptr;
};

// A programmable vertex path an item may select; as CZPH_PixelShader, with the item's world matrix and
// centre point.
class CZPH_VertexShader {
public:
    virtual ~CZPH_VertexShader() = default;
    virtual void Release() = 0;
    virtual plat::HRESULT Load(CZPH_Renderer* renderer) = 0;
    virtual bool Apply(const Matrix4& world, const Vector3& centre, const ParameterRecord& record) = 0;

protected:
    CZPH_Renderer* m_renderer = nullptr;
};

class CZPH_BillboardVertexShader final : public CZPH_VertexShader {
public:
    void Release() override;
    plat::HRESULT Load(CZPH_Renderer* renderer) override;
    bool Apply(const Matrix4& world, const Vector3& centre, const ParameterRecord& record) override;

private:
    plat::IDirect3DVertexShader9* m_shader = nullptr;
};

// Hardware skinning lit by up to two directional and two point lights, or by four point lights, or unlit.
// Record: word 0 the bone matrices (16 floats each), word 2 the bone index list (one byte per bone),
// word 3 the bone count, word 4 the influences per vertex (above 3 counts as 3).
class CZPH_SkinningVertexShader final : public CZPH_VertexShader {
public:
    static constexpr uint32_t kVariants = 4;

    void Release() override;
    plat::HRESULT Load(CZPH_Renderer* renderer) override;
    bool Apply(const Matrix4& world, const Vector3& centre, const ParameterRecord& record) override;

private:
    void SetConstant(uint32_t reg, float x, float y, float z, float w);
    void SetRows(uint32_t reg, const float* matrix);   // the first three rows of a 4 x 4 matrix
    void SetAmbient(bool addMaterial);

    plat::IDirect3DVertexShader9* m_directional[kVariants] = {};
    plat::IDirect3DVertexShader9* m_point[kVariants] = {};
    plat::IDirect3DVertexShader9* m_unlit = nullptr;
};
