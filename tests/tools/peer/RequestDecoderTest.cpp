/*
 * Checks the request decoder against hand-built payloads. A zone request id, sometimes together
 * with the payload size or a selector byte, picks a named form whose fields are read little-endian
 * at fixed offsets. Decoding reports one RequestCheck: Ok with the field values, WrongSize when
 * the length fits no form, NonZeroByte when a byte outside every field is set, or UnknownId. Forms
 * can also be chosen by name or by world request id. The last test checks both form tables for
 * duplicate keys and for fields that overlap or run past their form.
 */
#include "ByteTables.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace peer;
using namespace peertest;

namespace {

using Values = std::map<std::string, uint32_t>;

// UTF-16 little-endian, each character low byte first, then zero-filled or cut to exactly width
// bytes, the size of a fixed text field.
Bytes U16Text(const std::u16string& s, size_t width)
{
    Bytes b;
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.resize(width, 0);
    return b;
}

// One decoding expectation. values are compared only when check is Ok, and a null form means no
// form is expected at all.
struct ZoneCase {
    const char* what;
    uint16_t id;
    Bytes payload;
    RequestCheck check;
    const char* form;
    Values values;
};

} // namespace

TEST(RequestDecoder, ZoneRequestsByHandWrittenBytes)
{
    // OWN 0x10000021 comes from bytes 21 00 00 10 at offset 4. Id 0xE008 picks its form by size
    // (16 or 8 bytes); 0x8A20 picks a layout by the type byte at offset 8, and type 2 fits none. A
    // size fitting no form still reports WrongSize against a named form, as the 12-byte clan case
    // shows.
    const ZoneCase cases[] = {
        {"targeting", 0x1000, {0, 0, 0, 0, 0x21, 0, 0, 0x10, 0x55, 0, 0, 0x40}, RequestCheck::Ok, "TARGETING",
         {{"RESERVED", 0}, {"OWN", 0x10000021}, {"TARGET", 0x40000055}}},
        {"targeting, one byte short", 0x1000, {0, 0, 0, 0, 0x21, 0, 0, 0x10, 0x55, 0, 0}, RequestCheck::WrongSize,
         "TARGETING", {}},
        {"targeting, one byte long", 0x1000, Bytes(13, 0), RequestCheck::WrongSize, "TARGETING", {}},
        {"attack with a byte in its gap", 0x5000, {1, 1, 0, 0, 0x21, 0, 0, 0x10, 0, 0, 0, 0},
         RequestCheck::NonZeroByte, "REQ_ATTACK", {}},
        {"clan offer, 16 bytes", 0xE008, Cat({{0x21, 0, 0, 0x10, 0x55, 0, 0, 0x40}, Bytes(8, 0)}), RequestCheck::Ok,
         "OFFER_JOIN_CLAN", {{"OWN", 0x10000021}, {"TARGET", 0x40000055}}},
        {"clan invite, 8 bytes", 0xE008, {3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, RequestCheck::Ok, "REQ_CLAN_INVITE",
         {{"TYPE", 3}, {"DATA", 0x12345678}}},
        {"clan invite, 12 bytes", 0xE008, Bytes(12, 0), RequestCheck::WrongSize, "OFFER_JOIN_CLAN", {}},
        {"detect hidden, no payload", 0x9001, {}, RequestCheck::Ok, "SKILL_DETECT_HIDDEN", {}},
        {"skill 3, a target", 0x9001, {9, 0, 0, 0}, RequestCheck::Ok, "SKILL_BY_NUMBER", {{"TARGET", 9}}},
        {"stealth, no payload", 0x9002, {}, RequestCheck::Ok, "SKILL_STEALTH", {}},
        {"skill 8, a target", 0x9002, {8, 0, 0, 0}, RequestCheck::Ok, "SKILL_BY_NUMBER", {{"TARGET", 8}}},
        {"talk response", 0xB002, {0x77, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x34, 0x12, 0, 0}, RequestCheck::Ok, "TALK",
         {{"LABEL", 0x77}, {"OWN", 1}, {"TARGET", 2}, {"RESPONSE", 0x1234}}},
        {"talk with bytes after the response", 0xB002, {0x77, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x34, 0x12, 0, 1},
         RequestCheck::NonZeroByte, "TALK", {}},
        {"delete inventory, type 0", 0x8A20, {1, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0}, RequestCheck::Ok,
         "ADMIN_DEL_INV", {{"ID", 1}, {"DATA", 0xA1B2C3D4}, {"TYPE", 0}}},
        {"delete inventory, type 0 with type 1's bytes", 0x8A20, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 0xB2, 0},
         RequestCheck::NonZeroByte, "ADMIN_DEL_INV", {}},
        {"delete inventory, type 1", 0x8A20, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0xD4, 0xB2, 0}, RequestCheck::Ok,
         "ADMIN_DEL_INV", {{"ID", 1}, {"TYPE", 1}, {"DATA_LOW", 0xD4}, {"DATA_HIGH", 0xB2}}},
        {"delete inventory, type 2", 0x8A20, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, RequestCheck::WrongSize,
         "ADMIN_DEL_INV", {}},
        {"game-master clan: id and rank in bytes 5 and 6", 0x8A04, {0, 0, 0, 0, 0, 7, 3, 0}, RequestCheck::Ok,
         "ADMIN_CLAN", {{"ID", 7}, {"RANK", 3}}},
        {"game-master clan, byte 0 set", 0x8A04, {1, 0, 0, 0, 0, 7, 3, 0}, RequestCheck::NonZeroByte, "ADMIN_CLAN", {}},
        {"an id nobody sends", 0x0F0F, {}, RequestCheck::UnknownId, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedRequest d = DecodeZoneRequest(c.id, c.payload);
        EXPECT_EQ(d.check, c.check) << RequestCheckName(d.check);
        // The form is reported even when the check fails, so a WrongSize result names the form it
        // was measured against.
        ASSERT_EQ(d.form != nullptr, c.form != nullptr);
        if (c.form) {
            EXPECT_STREQ(d.form->name, c.form);
        }
        if (c.check == RequestCheck::Ok) {
            EXPECT_EQ(d.values, c.values);
        }
    }
}

TEST(RequestDecoder, TextFields)
{
    struct Case { const char* what; Bytes text; RequestCheck check; std::u16string read; size_t badOffset; };
    // Byte 10 is the low byte of character 5, past the zero that ends "Hi", so the check fails
    // there while the text still reads as "Hi".
    Bytes afterEnd = U16Text(u"Hi", 160);
    afterEnd[10] = 'x';
    const Case cases[] = {
        {"short text", U16Text(u"Hi", 160), RequestCheck::Ok, u"Hi", 0},
        {"80 characters, no terminator", U16Text(std::u16string(80, u'w'), 160), RequestCheck::Ok,
         std::u16string(80, u'w'), 0},
        {"a byte after the text's end", afterEnd, RequestCheck::NonZeroByte, u"Hi", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A chat request: 160 text bytes, three 32-bit values and 8 zero bytes, 180 bytes in all.
        const Bytes chat = Cat({c.text, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, Bytes(8, 0)});
        const DecodedRequest d = DecodeZoneRequest(0xC020, chat);
        EXPECT_EQ(d.check, c.check) << RequestCheckName(d.check);
        // Text stops at the first zero character. 80 characters fill all 160 bytes with no
        // terminator and are still read whole.
        EXPECT_EQ(d.Text("TEXT"), c.read);
        if (c.check != RequestCheck::Ok) {
            EXPECT_EQ(d.badOffset, c.badOffset);
        }
    }
    // A guild name of 20 characters fills its 40 bytes.
    const DecodedRequest guild = DecodeZoneRequest(0xE027, U16Text(std::u16string(20, u'G'), 40));
    EXPECT_EQ(guild.check, RequestCheck::Ok);
    EXPECT_EQ(guild.Text("NAME"), std::u16string(20, u'G'));
}

TEST(RequestDecoder, FormsChosenByTheCallerAndTheWorldServer)
{
    // ADMIN_GEN_DATA is reached only by name: three 32-bit values in 12 bytes.
    const DecodedRequest gen = DecodeZoneRequestAs("ADMIN_GEN_DATA", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    EXPECT_EQ(gen.check, RequestCheck::Ok);
    EXPECT_EQ(gen.values, (Values{{"P1", 1}, {"P2", 2}, {"P3", 3}}));
    EXPECT_EQ(DecodeZoneRequestAs("ADMIN_GEN_DATA", Bytes(11, 0)).check, RequestCheck::WrongSize);
    EXPECT_EQ(DecodeZoneRequestAs("NO_SUCH_FORM", {}).check, RequestCheck::UnknownId);
    // General data has no id of its own: decoding by id never finds it.
    EXPECT_EQ(DecodeZoneRequest(0, Bytes(12, 0)).check, RequestCheck::UnknownId);

    // World request 44: PARAM1, four bytes that must stay zero, then a 160-byte text. Setting one
    // of those four bytes gives NonZeroByte.
    const DecodedRequest chat = DecodeWorldRequest(44, Cat({{5, 0, 0, 0}, Bytes(4, 0), U16Text(u"Ho", 160)}));
    EXPECT_EQ(chat.check, RequestCheck::Ok);
    EXPECT_EQ(chat.Value("PARAM1"), 5u);
    EXPECT_EQ(chat.Text("TEXT"), u"Ho");
    EXPECT_EQ(DecodeWorldRequest(44, Cat({{5, 0, 0, 0}, {0, 0, 1, 0}, U16Text(u"Ho", 160)})).check,
              RequestCheck::NonZeroByte);
    // World request 64 is two single-byte fields.
    EXPECT_EQ(DecodeWorldRequest(64, {4, 2}).values, (Values{{"KEY", 4}, {"IDX", 2}}));
}

TEST(RequestDecoder, EveryPrefixOfARequestIsTheWrongSize)
{
    const Bytes chat = Cat({U16Text(u"Hello", 160), {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, Bytes(8, 0)});
    // Every length from 0 to 179 must fail on size alone with no value read, so the size check
    // comes before any field.
    for (size_t n = 0; n < chat.size(); ++n) {
        const DecodedRequest d = DecodeZoneRequest(0xC020, Bytes(chat.begin(), chat.begin() + static_cast<long>(n)));
        EXPECT_EQ(d.check, RequestCheck::WrongSize) << n;
        EXPECT_TRUE(d.values.empty());
    }
}

TEST(RequestDecoder, TheTablesAreConsistent)
{
    for (const auto* forms : {&ZoneRequestForms(), &WorldRequestForms()}) {
        std::set<std::tuple<uint16_t, uint16_t, int, bool>> seen;
        for (const RequestForm& form : *forms) {
            SCOPED_TRACE(form.name);
            // Within each table no two forms share id, size, selector and anyId. The selector
            // offset and value are folded into one int as offset * 256 + value.
            EXPECT_TRUE(seen.insert({form.id, form.size, form.selectorOffset * 256 + form.selectorValue, form.anyId}).second);
            // A form has id 0 exactly when it is flagged anyId.
            EXPECT_EQ(form.id == 0, form.anyId);
            std::vector<bool> used(form.size, false);
            for (const RequestField& f : form.fields) {
                // Field widths: U8 is 1 byte, U16 is 2, Text uses its own width, and every other
                // type takes 4.
                const size_t width = f.type == FieldType::U8 ? 1 : f.type == FieldType::U16 ? 2
                                   : f.type == FieldType::Text ? f.width : 4;
                ASSERT_LE(f.offset + width, form.size) << f.name;
                // Each byte a field covers is marked; a byte marked twice means two fields
                // overlap.
                for (size_t i = f.offset; i < f.offset + width; ++i) {
                    EXPECT_FALSE(used[i]) << f.name;
                    used[i] = true;
                }
            }
        }
    }
}
