#pragma once
#include "platform/core/ByteIO.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes UI project files (".prj", versions 1 to 5): the header with texture names and 20 styles, then one
// record per call in the order called. Records follow the version given at construction; raw words make
// malformed files.
namespace datagen {

using PrjQuad = std::array<float, 8>;   // (u, v) of top-left, top-right, bottom-right, bottom-left

struct PrjStyle {
    uint32_t colour = 0;
    PrjQuad uv{};
    uint32_t texture = 0;
    uint32_t fourth = 0;
};

struct PrjObject {
    std::array<float, 12> corners{};    // (x, y, z) of top-left, top-right, bottom-left, bottom-right
    std::string name;
    uint32_t layout = 0;
    uint32_t eventId = 0;
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t enabled = 1;
    uint32_t container = 0;
    uint32_t texture = 0;
    int32_t textureKind = -1;
    uint32_t shown = 1;
};

// The corners of an axis-aligned rectangle at depth 0.
PrjObject PrjRect(float left, float top, float right, float bottom, uint32_t eventId);

struct PrjTextBox {
    uint32_t editable = 0;
    PrjQuad uv{};
    uint32_t caret = 0xFFFFFFFFu;
    uint32_t highlight = 0xFF0000FFu;
    uint32_t text = 0xFFFFFFFFu;
    int32_t leftMargin = 2;
    int32_t gap = 0;
    int32_t topMargin = 2;
    uint32_t password = 0;
    int32_t maxLength = -1;
    int32_t maxLines = 10;
    uint32_t hover = 0;
    uint32_t flags = 0;       // written from version 3, plain text boxes only
    uint32_t centring = 0;    // written from version 2
};

struct PrjHeader {
    uint32_t head = 0x4A525047u;
    uint32_t version = 5;
    uint32_t kind = 1;        // written for version 5 only
    std::vector<std::string> textures;
    std::vector<std::string> secondary;
    std::array<PrjStyle, 20> styles{};
};

class PrjWriter {
public:
    explicit PrjWriter(const PrjHeader& header);

    void Image(const PrjObject& o, const PrjQuad& uv);
    void Button(const PrjObject& o, const PrjQuad& normal, const PrjQuad& pressed);
    void CheckBox(const PrjObject& o, const PrjQuad& unchecked, const PrjQuad& checked);
    void StyledOnly(uint32_t type, const PrjObject& o);   // radio button 3, scroll bars 4 and 5, sliders 11 and 12
    void Gauge(const PrjObject& o, const PrjQuad& uv, uint32_t fill);
    // The fill texture data is written from version 4.
    void HGauge(const PrjObject& o, const PrjQuad& uv, uint32_t fill, const PrjQuad& fillUv, uint32_t fillTexture,
                int32_t fillKind);
    void TextBox(const PrjObject& o, const PrjTextBox& t);
    void ScrollTextBox(const PrjObject& o, const PrjObject& inner, const PrjTextBox& t, uint32_t scrollBarKind);
    void IconSlot(const PrjObject& o, const PrjQuad& uv, uint32_t outline, uint32_t layers, int32_t countSpace,
                  const PrjQuad& countUv);
    void Push();
    void Pop();
    void Word(uint32_t w);    // anything: an unknown type code, a stray word

    const std::vector<uint8_t>& Bytes() const { return m_w.Data(); }

private:
    void Name(const std::string& name);   // 50 bytes; a name of 50 or more fills them without a terminator
    void Quad(const PrjQuad& q);
    void Object(uint32_t type, const PrjObject& o);
    void Header(const PrjObject& o);
    void TextBoxData(const PrjTextBox& t);

    uint32_t m_version;
    plat::ByteWriter m_w;
};

// "FontList.dat": one line per entry, "<character set> <face length> <face>"; a length of 0 writes no face.
struct FontListEntry {
    uint32_t charSet = 0;
    std::string face;
};
std::string FontListText(const std::vector<FontListEntry>& entries);

// A texture list: the count, then one name per line.
std::string TextureListText(const std::vector<std::string>& names);

} // namespace datagen
