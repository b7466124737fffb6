// The phonetic composer's table: any bytes give a table in the layout (the 26 letters first, the rest sorted
// and indexed) or a refusal with its reason; lookups by every mode stay within the table and 5,000 units.
#include "gui/PhoneticTable.h"
#include "tools/datagen/PhoneticTableWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PhoneticTable table;
    std::string error;
    const bool ok = table.Read(data, size, error);
    Check(ok == error.empty());
    Check(ok == (table.EntryCount() != 0));
    if (!ok) return 0;
    Check(table.EntryCount() >= PhoneticTable::kLetters && table.EntryCount() <= PhoneticTable::kMaxEntries);
    for (size_t i = PhoneticTable::kLetters + 1; i < table.EntryCount(); ++i) Check(!(table.At(i).key < table.At(i - 1).key));
    for (int32_t letter = 0; letter < PhoneticTable::kLetters; ++letter) {
        if (!table.HasLetter(letter)) continue;
        const PhoneticTable::Entry& first = table.At(static_cast<size_t>(table.FirstOfLetter(letter)));
        Check(first.key[0] == u'a' + letter);
    }
    // The table's last key and two fixed ones.
    for (uint8_t mode = 0; mode < 3; ++mode) {
        for (const std::u16string& key : {table.At(table.EntryCount() - 1).key, std::u16string(u"m"), std::u16string(u"zz")}) {
            const std::u16string c = table.Collect(key, mode);
            Check(c.size() <= PhoneticTable::kMaxCandidates);
            Check(table.DisplayKey(key).size() >= key.size());
        }
    }
    return 0;
}

// Tables as datagen writes them: the letters alone, and with syllables out of order.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<datagen::PhoneticEntry> entries = datagen::PhoneticLetters();
    std::vector<std::vector<uint8_t>> seeds = {datagen::PhoneticTableBytes(entries)};
    entries.push_back({"mo", u"\u6478\u6479"});
    entries.push_back({"ma", u"\u5988\u9A6C\u5417"});
    entries.push_back({"zhuang", u"\u5E84"});
    seeds.push_back(datagen::PhoneticTableBytes(entries));
    return seeds;
}
