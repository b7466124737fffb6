/*
 * Checks and reads client request payloads against the RequestForm tables. Decode chooses a form
 * by id, exact size and, where one is set, a selector byte. Read then pulls each named field out
 * little-endian, reads UTF-16 texts up to their first 0, and reports the first non-zero byte that
 * no field covers. DecodedRequest answers later lookups by field name.
 */
#include "tools/peer/RequestDecoder.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace peer {

namespace {

// Little-endian: bytes {0x34, 0x12} read with n 2 give 0x1234. The caller keeps at + n within b.
uint32_t Little(const Bytes& b, size_t at, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

size_t FieldWidth(const RequestField& f)
{
    switch (f.type) {
    case FieldType::U8: return 1;
    case FieldType::U16: return 2;
    case FieldType::Text: return f.width;
    // U32, I32 and F32 all take 4 bytes; signed and float values are read as raw bits.
    default: return 4;
    }
}

bool Selected(const RequestForm& form, const Bytes& payload)
{
    // A negative selectorOffset means the form needs no selector; an offset past the payload never
    // matches.
    return form.selectorOffset < 0 || (static_cast<size_t>(form.selectorOffset) < payload.size() &&
                                       payload[static_cast<size_t>(form.selectorOffset)] == form.selectorValue);
}

// Reads the fields of a payload whose size matches the form.
DecodedRequest Read(const RequestForm& form, const Bytes& payload)
{
    DecodedRequest out;
    out.form = &form;
    if (payload.size() != form.size) {
        out.check = RequestCheck::WrongSize;
        return out;
    }
    // Marks the bytes that some field covers; the check after the loop requires every other byte
    // to be 0.
    std::vector<bool> named(payload.size(), false);
    for (const RequestField& f : form.fields) {
        const size_t width = FieldWidth(f);
        for (size_t i = 0; i < width; ++i)
            named[f.offset + i] = true;
        if (f.type != FieldType::Text) {
            out.values[f.name] = Little(payload, f.offset, width);
            continue;
        }
        std::u16string text;
        size_t i = 0;
        // Reads whole 16-bit units. The unit that ends the text, and everything after it, is
        // unmarked again below, so that padding must be 0.
        for (; i + 1 < width; i += 2) {
            const char16_t c = static_cast<char16_t>(Little(payload, f.offset + i, 2));
            if (c == 0)
                break;
            text.push_back(c);
        }
        out.texts[f.name] = text;
        // What follows the text in its field is unnamed: it must be 0 like any gap.
        for (; i < width; ++i)
            named[f.offset + i] = false;
    }
    out.check = RequestCheck::Ok;
    for (size_t i = 0; i < payload.size(); ++i) {
        if (!named[i] && payload[i] != 0) {
            out.check = RequestCheck::NonZeroByte;
            out.badOffset = i;
            break;
        }
    }
    return out;
}

DecodedRequest Decode(const std::vector<RequestForm>& forms, uint16_t id, const Bytes& payload)
{
    const RequestForm* sameId = nullptr;
    for (const RequestForm& form : forms) {
        // anyId forms are skipped here; only DecodeZoneRequestAs reaches them, by name. The first
        // form with this id is remembered, so a size mismatch reports WrongSize against that form.
        if (form.anyId || form.id != id)
            continue;
        if (!sameId)
            sameId = &form;
        if (form.size == payload.size() && Selected(form, payload))
            return Read(form, payload);
    }
    DecodedRequest out;
    out.form = sameId;
    out.check = sameId ? RequestCheck::WrongSize : RequestCheck::UnknownId;
    return out;
}

} // namespace

uint32_t DecodedRequest::Value(const std::string& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? 0 : it->second;
}

float DecodedRequest::Float(const std::string& name) const
{
    // The field's 4 bytes reinterpreted as a float; the 0 bits of a missing field give 0.0f.
    const uint32_t bits = Value(name);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::u16string DecodedRequest::Text(const std::string& name) const
{
    const auto it = texts.find(name);
    return it == texts.end() ? std::u16string() : it->second;
}

DecodedRequest DecodeZoneRequest(uint16_t id, const Bytes& payload)
{
    return Decode(ZoneRequestForms(), id, payload);
}

DecodedRequest DecodeZoneRequestAs(const char* name, const Bytes& payload)
{
    for (const RequestForm& form : ZoneRequestForms())
        if (std::string_view(form.name) == name)
            return Read(form, payload);
    return DecodedRequest{};
}

DecodedRequest DecodeWorldRequest(uint8_t type, const Bytes& payload)
{
    return Decode(WorldRequestForms(), type, payload);
}

const char* RequestCheckName(RequestCheck check)
{
    switch (check) {
    case RequestCheck::Ok: return "ok";
    case RequestCheck::UnknownId: return "unknown id";
    case RequestCheck::WrongSize: return "wrong size";
    case RequestCheck::NonZeroByte: return "non-zero unnamed byte";
    }
    // Reached only for a value outside the enum.
    return "?";
}

} // namespace peer
