// Any bytes as a profile file: reading never fails or reads past the text, the text split once answers as
// the text does, and a written key reads back.
#include "platform/core/ProfileText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "FuzzSeeds.h"
#include "tools/datagen/IniFileWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plat::profile::Document document(text);
    for (std::string_view section : {"Fz", "", "S"}) {
        for (std::string_view key : {"Key", "A"})
            if (document.Find(section, key) != plat::profile::FindValue(text, section, key)) std::abort();
    }
    const std::string written = plat::profile::SetValue(text, "Fz", "Key", "value");
    const auto value = plat::profile::FindValue(written, "FZ", "KEY");
    if (!value || *value != "value") std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::IniFileWriter ini;
    ini.Section("Fz").Key("Key", "value").Key("A", 12).Section("S").Key("Key", "  spaced  ").Key("A", "");
    const std::string text = ini.Text();
    const std::string odd = "; comment\r\n[Fz]\r\nKey=1\r\n[fz]\r\nkey = 2\r\n[S\r\nA";
    return {std::vector<uint8_t>(text.begin(), text.end()), std::vector<uint8_t>(odd.begin(), odd.end())};
}
