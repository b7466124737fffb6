/*
 * Implements the profile calls on top of whole-file reads and writes. Each lookup reads the file
 * afresh and hands its text to profile::FindValue. Each write reads the current text, rebuilds it
 * with profile::SetValue and replaces the file in one step.
 */
#include "platform/core/Profile.h"

#include "platform/core/Files.h"
#include "platform/core/LastError.h"
#include "platform/core/ProfileText.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace plat {
namespace {

std::optional<std::string> LookUp(const char* section, const char* key, const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!fileName || !ReadWholeFile(fileName, bytes)) return std::nullopt;
    return profile::FindValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), section, key);
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD size, const char* fileName) {
    // With no room for even the terminating zero, nothing is written and the last error is left as
    // it was.
    if (!out || size == 0) return 0;
    out[0] = '\0';
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::string> value = LookUp(section, key, fileName);
    if (value) {
        SetLastError(ERROR_SUCCESS);
    } else {
        value = defaultValue ? defaultValue : "";
        while (!value->empty() && value->back() == ' ') value->pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    // There is room for size - 1 characters: with size 4 and value "abcdef" the output is "abc"
    // and 3 is returned.
    const size_t copied = value->size() < size - 1 ? value->size() : size - 1;
    std::memcpy(out, value->data(), copied);
    out[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
    // A null section or key gives the default, as does a missing file, section or key.
    const std::optional<std::string> value = section && key ? LookUp(section, key, fileName) : std::nullopt;
    return value ? profile::ParseInt(*value) : static_cast<UINT>(defaultValue);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section || !key || !value || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> bytes;
    ReadWholeFile(fileName, bytes);                // a missing file is written from nothing
    const std::string out = profile::SetValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                              section, key, value);
    return WriteFileReplacing(fileName, out.data(), out.size()) ? TRUE : FALSE;
}

} // namespace plat
