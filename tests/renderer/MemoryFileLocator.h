#pragma once
#include "Engine/core/FileLocator.h"
#include <cstdint>
#include <cstring>
#include <string>

// Hands out the same bytes (none: every file missing) for every name, each time in a buffer of exactly their size, so reading one
// byte past them is caught.
class MemoryFileLocator final : public CZPH_FileLocator {
public:
    void Use(const uint8_t* data, size_t size) {
        m_data = data;
        m_size = static_cast<uint32_t>(size);
    }

    plat::HRESULT LoadFileWithPath(const char* name, std::string& outPath, uint8_t*& outBuffer, uint32_t& outSize,
                                   int32_t plain) override {
        outPath = name;
        return LoadFile(name, outBuffer, outSize, plain);
    }
    plat::HRESULT LoadFile(const char*, uint8_t*& outBuffer, uint32_t& outSize, int32_t) override {
        if (m_size == 0) return plat::E_FAIL;
        outBuffer = new uint8_t[m_size];
        std::memcpy(outBuffer, m_data, m_size);
        outSize = m_size;
        return 0;
    }
    void ReleaseBuffer(uint8_t* buffer) override { delete[] buffer; }

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};
