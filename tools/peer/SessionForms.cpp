/*
 * Looks up zone-server message forms across four tables, searched in a fixed order, and turns a
 * payload back into named numbers and texts. Lookups return the first match in table order.
 * DecodeForm walks each field's elements by offset and stride, reads numbers as little-endian of
 * the field's width, and reads texts as UTF-16. Results are keyed by the bare field name, or
 * "NAME[i]" for array elements.
 */
#include "tools/peer/SessionForms.h"

#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerOwnMovement.h"

#include <array>
#include <vector>

namespace peer {

namespace {

// Every lookup below walks these tables in this order, so a form of the same name, or the same id
// and size, in an earlier table hides one in a later table. The array is built once, on the first
// call.
const std::array<const std::vector<MessageForm>*, 4>& Tables()
{
    static const std::array<const std::vector<MessageForm>*, 4> tables = {
        &SocialMessageForms(), &EntityMessageForms(), &OwnMovementMessageForms(), &ItemMessageForms()};
    return tables;
}

// U8 is 1 byte, U16 is 2 and Text is its declared byte width; every other type is read as 4 bytes.
size_t Width(const MessageField& field)
{
    switch (field.type) {
    case FieldType::U8: return 1;
    case FieldType::U16: return 2;
    case FieldType::Text: return field.width;
    default: return 4;
    }
}

// The byte at `at` is the lowest. Bytes past the end of `b` count as zero, so {0x34, 0x12} read
// with n=4 gives 0x1234.
uint32_t Little(const Bytes& b, size_t at, size_t n)
{
    uint32_t v = 0;
    for (size_t i = 0; i < n && at + i < b.size(); ++i)
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// A field with count 1 keeps its bare name; a field "hp" with count 3 gives "hp[0]", "hp[1]" and
// "hp[2]".
std::string Key(const MessageField& field, uint8_t i)
{
    return field.count == 1 ? std::string(field.name) : std::string(field.name) + "[" + std::to_string(i) + "]";
}

} // namespace

// With size 0, any size matches, so the first form of that name in table order is returned.
const MessageForm* FindReplyForm(const std::string& name, uint16_t size)
{
    for (const std::vector<MessageForm>* table : Tables())
        for (const MessageForm& form : *table)
            if (name == form.name && (size == 0 || form.size == size))
                return &form;
    return nullptr;
}

const MessageForm* FindReplyFormById(uint16_t id, size_t size)
{
    for (const std::vector<MessageForm>* table : Tables())
        for (const MessageForm& form : *table)
            if (form.id == id && form.size == size)
                return &form;
    return nullptr;
}

// Any element's key matches, and the whole field is returned, so the caller does not learn which
// index was named.
const MessageField* FindFormField(const MessageForm& form, const std::string& key)
{
    for (const MessageField& field : form.fields)
        for (uint8_t i = 0; i < field.count; ++i)
            if (Key(field, i) == key)
                return &field;
    return nullptr;
}

bool DecodeForm(const MessageForm& form, const Bytes& payload, MessageValues& out)
{
    if (payload.size() != form.size)
        return false;
    for (const MessageField& field : form.fields) {
        for (uint8_t i = 0; i < field.count; ++i) {
            // Element i starts at offset + i*stride; with offset 8 and stride 4, element 2 starts
            // at byte 16.
            const size_t at = field.offset + static_cast<size_t>(i) * field.stride;
            if (field.type != FieldType::Text) {
                out.values[Key(field, i)] = Little(payload, at, Width(field));
                continue;
            }
            std::u16string text;
            // Reads 2-byte units while c+1 < width, so an odd last byte is skipped; the first zero
            // unit ends the text.
            for (size_t c = 0; c + 1 < field.width; c += 2) {
                const char16_t unit = static_cast<char16_t>(Little(payload, at + c, 2));
                if (unit == 0)
                    break;
                text.push_back(unit);
            }
            out.texts[Key(field, i)] = text;
        }
    }
    return true;
}

} // namespace peer
