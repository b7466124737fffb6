// Any bytes as a profile file: reading never fails or reads past the text, and a written key reads back.
#include "platform/core/ProfileText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view section : {"Fz", "", "S"}) {
        for (std::string_view key : {"Key", "A"}) plat::profile::FindValue(text, section, key);
    }
    const std::string written = plat::profile::SetValue(text, "Fz", "Key", "value");
    const auto value = plat::profile::FindValue(written, "FZ", "KEY");
    if (!value || *value != "value") std::abort();
    return 0;
}
