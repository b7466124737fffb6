/*
 * Feeds CMVL_TextTable::FormatText one fuzzed UTF-16 template. The same template is its buffer and
 * the answer to every string, tip, name and guild lookup. Bytes 0 to 3 set the debug level (0 to
 * 3), tip mode, output size (0 to 255 units) and string id, and the id modulo 20 is also the value
 * count. Little-endian unit pairs from byte 4 on make the template.
 */
#include "client/frontend/TextTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

namespace {

// Every string-table lookup answers with the fuzzed template; names and table entries come from it too.
class FuzzSource : public CMVL_TextSource, public CMVL_NameSource {
public:
    std::u16string text;
    int32_t GetString(uint32_t, char16_t* out, uint32_t* length) override { return Copy(out, length); }
    int32_t GetTipString(uint32_t, char16_t* out, uint32_t* length) override { return Copy(out, length); }
    // Only odd ids get a name: id 3 copies the text, while id 2 answers 0 and writes nothing.
    int32_t GetItemName(uint32_t id, uint32_t, char16_t* out, uint32_t* length) override { return id & 1 ? Copy(out, length) : 0; }
    uint32_t GetOwnCharacterId() const override { return 1; }
    std::u16string_view GetOwnCharacterName() const override { return text; }
    // Only id 2 finds a name, and only when the template has at least 20 units.
    const char16_t* FindEntityName(uint32_t id) const override { return id == 2 && text.size() >= 20 ? text.data() : nullptr; }
    int32_t LookupEntityName(uint32_t id, char16_t* out, uint32_t* length) override { return id == 3 ? Copy(out, length) : 0; }
    bool FindCharacterName(uint32_t id, std::u16string_view& name) const override { name = text; return id == 4; }
    bool FindGuildName(uint32_t id, uint32_t, std::u16string_view& name) const override { name = text; return id == 5; }

private:
    int32_t Copy(char16_t* out, uint32_t* length) {
        *length = static_cast<uint32_t>(std::min<size_t>(text.size(), *length));
        std::copy_n(text.begin(), *length, out);
        return 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    FuzzSource source;
    for (size_t i = 4; i + 1 < size; i += 2) source.text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    uint32_t values[16];
    // Sixteen values, each 0 to 7, taken from bytes 1, 2, 3, 0 in turn: values[0] is data[1] % 8
    // and values[3] is data[0] % 8.
    for (uint32_t i = 0; i < 16; ++i) values[i] = data[(i + 1) % 4] % 8;
    CMVL_TextTable table;
    table.SetStringTable(&source);
    table.SetGameData(&source);
    table.SetDebugLevel(data[0] % 4);
    table.SetTipMode(data[1] & 1);
    table.SetBuffer(source.text.data(), static_cast<int32_t>(source.text.size()));
    std::vector<char16_t> out(data[2]);
    table.FormatText(data[3], out.data(), static_cast<uint32_t>(out.size()), data[3] % 20, values);
    return 0;
}

// Templates with every tag the table knows, a colour code and each placeholder form, after the four
// bytes of settings (debug level, tip mode, output size, string id and value count).
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::u16string templates[] = {
        u"(Hit %s for %d, %u left %c00FF00%%)  NAME, VAL, SKILL, POWER",
        u"(%1 %2 %3 from %s in %s)  STANCE, ITEM, EFFECT, ICON, STRING",
        u"(%s of %s at %s: %d)  ORDER=21, BUFFER, GUILD, PLAYER",
        u"(%s %s %( %) done)  UTCTIME, CLANUPGRADE, NAME",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::u16string& t : templates) {
        // Debug level 1, tip mode off, 200 output units, and string id 5 with five values.
        std::vector<uint8_t> input{1, 0, 200, 5};
        for (char16_t u : t) input.insert(input.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
        seeds.push_back(std::move(input));
    }
    return seeds;
}
