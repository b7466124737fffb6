/*
 * Serializes UI project files into a growing byte buffer. The constructor writes the header: magic
 * word, version, a kind word for version 5 only, two counted lists of 50-byte names, then all 20
 * styles. Each later call appends one record in call order. Every object record starts with a type
 * word and the shared header from Header, then type-specific data; which optional fields appear
 * depends on the version kept in m_version at construction. Two free functions build the
 * plain-text font and texture lists.
 */
#include "tools/datagen/ProjectWriter.h"

namespace datagen {

// Corners follow the order top-left, top-right, bottom-left, bottom-right, all at z 0. For
// example, PrjRect(10, 20, 110, 60, 5) puts top-right at (110, 20, 0) and bottom-left at (10, 60,
// 0).
PrjObject PrjRect(float left, float top, float right, float bottom, uint32_t eventId) {
    PrjObject o;
    o.corners = {left, top, 0, right, top, 0, left, bottom, 0, right, bottom, 0};
    o.eventId = eventId;
    return o;
}

PrjWriter::PrjWriter(const PrjHeader& h) : m_version(h.version) {
    m_w.U32(h.head);
    m_w.U32(h.version);
    if (h.version == 5) m_w.U32(h.kind);
    m_w.U32(static_cast<uint32_t>(h.textures.size()));
    for (const auto& n : h.textures) Name(n);
    m_w.U32(static_cast<uint32_t>(h.secondary.size()));
    for (const auto& n : h.secondary) Name(n);
    // No count precedes the styles, since the array always holds exactly 20.
    for (const auto& st : h.styles) {
        m_w.U32(st.colour);
        Quad(st.uv);
        m_w.U32(st.texture);
        m_w.U32(st.fourth);
    }
}

void PrjWriter::Name(const std::string& name) {
    // Names of 50 bytes or more are cut to their first 50 with no terminator; shorter ones go
    // through FixedString as a 50-byte field.
    if (name.size() >= 50)
        m_w.Bytes(name.data(), 50);   // a full field without a terminator
    else
        m_w.FixedString(name, 50);
}

void PrjWriter::Quad(const PrjQuad& q) {
    for (float f : q) m_w.F32(f);
}

// The header is 12 floats (48 bytes), a 50-byte name and 8 words (32 bytes), 130 bytes in all;
// Object's type word makes it 134.
void PrjWriter::Header(const PrjObject& o) {
    for (float f : o.corners) m_w.F32(f);
    Name(o.name);
    m_w.U32(o.layout);
    m_w.U32(o.eventId);
    m_w.U32(o.colour);
    m_w.U32(o.enabled);
    m_w.U32(o.container);
    m_w.U32(o.texture);
    m_w.U32(static_cast<uint32_t>(o.textureKind));
    m_w.U32(o.shown);
}

void PrjWriter::Object(uint32_t type, const PrjObject& o) {
    m_w.U32(type);
    Header(o);
}

void PrjWriter::TextBoxData(const PrjTextBox& t) {
    m_w.U32(t.editable);
    Quad(t.uv);
    m_w.U32(t.caret);
    m_w.U32(t.highlight);
    m_w.U32(t.text);
    // Signed fields are written as their bit patterns, so a maxLength of -1 becomes 0xFFFFFFFF.
    m_w.U32(static_cast<uint32_t>(t.leftMargin));
    m_w.U32(static_cast<uint32_t>(t.gap));
    m_w.U32(static_cast<uint32_t>(t.topMargin));
    m_w.U32(t.password);
    m_w.U32(static_cast<uint32_t>(t.maxLength));
    m_w.U32(static_cast<uint32_t>(t.maxLines));
    m_w.U32(t.hover);
}

void PrjWriter::Image(const PrjObject& o, const PrjQuad& uv) {
    Object(0, o);
    Quad(uv);
}

void PrjWriter::Button(const PrjObject& o, const PrjQuad& normal, const PrjQuad& pressed) {
    Object(1, o);
    Quad(normal);
    Quad(pressed);
}

void PrjWriter::CheckBox(const PrjObject& o, const PrjQuad& unchecked, const PrjQuad& checked) {
    Object(2, o);
    Quad(unchecked);
    Quad(checked);
}

void PrjWriter::StyledOnly(uint32_t type, const PrjObject& o) { Object(type, o); }

void PrjWriter::Gauge(const PrjObject& o, const PrjQuad& uv, uint32_t fill) {
    Object(6, o);
    Quad(uv);
    m_w.U32(fill);
}

void PrjWriter::HGauge(const PrjObject& o, const PrjQuad& uv, uint32_t fill, const PrjQuad& fillUv,
                       uint32_t fillTexture, int32_t fillKind) {
    Object(7, o);
    Quad(uv);
    m_w.U32(fill);
    // Before version 4 the record ends after the fill word.
    if (m_version < 4) return;
    Quad(fillUv);
    m_w.U32(fillTexture);
    m_w.U32(static_cast<uint32_t>(fillKind));
}

void PrjWriter::TextBox(const PrjObject& o, const PrjTextBox& t) {
    Object(8, o);
    TextBoxData(t);
    // flags is written from version 3; centring is written for every version except 1.
    if (m_version >= 3) m_w.U32(t.flags);
    if (m_version != 1) m_w.U32(t.centring);
}

void PrjWriter::ScrollTextBox(const PrjObject& o, const PrjObject& inner, const PrjTextBox& t, uint32_t scrollBarKind) {
    Object(10, o);
    // The inner object gets a header but no type word, and unlike TextBox no flags word follows
    // the text box data.
    Header(inner);
    TextBoxData(t);
    if (m_version != 1) m_w.U32(t.centring);
    m_w.U32(scrollBarKind);
}

void PrjWriter::IconSlot(const PrjObject& o, const PrjQuad& uv, uint32_t outline, uint32_t layers, int32_t countSpace,
                         const PrjQuad& countUv) {
    Object(13, o);
    Quad(uv);
    m_w.U32(outline);
    m_w.U32(layers);
    m_w.U32(static_cast<uint32_t>(countSpace));
    Quad(countUv);
}

// The marker words 100 and 101 are written as given; nothing checks that they balance.
void PrjWriter::Push() { m_w.U32(100); }
void PrjWriter::Pop() { m_w.U32(101); }
void PrjWriter::Word(uint32_t w) { m_w.U32(w); }

std::string FontListText(const std::vector<FontListEntry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        // {134, "WenQuanYi Micro Hei"} gives "134 19 WenQuanYi Micro Hei", and an empty face gives
        // just "<set> 0".
        out += std::to_string(e.charSet) + " " + std::to_string(e.face.size());
        if (!e.face.empty()) out += " " + e.face;
        out += "\n";
    }
    return out;
}

std::string TextureListText(const std::vector<std::string>& names) {
    // {"a.dds", "b.dds"} gives "2\na.dds\nb.dds\n"; an empty list gives "0\n".
    std::string out = std::to_string(names.size()) + "\n";
    for (const auto& n : names) out += n + "\n";
    return out;
}

} // namespace datagen
