/*
 * Holds one login name and password in fixed fields and moves them to and from a file. Set or
 * LoadData fill the fields and mark them valid, SaveData writes them, DeleteData removes the file,
 * and Clear wipes the fields with sodium_memzero. The file holds three 32-bit words (magic,
 * version, method), then a length byte and the name, then a length byte and the password. Each
 * temporary buffer holding file bytes or texts is wiped before it is dropped. A failure leaves the
 * object cleared and not valid, and is reported only through the debug output.
 */
#include "client/frontend/SavePassword.h"

#include "platform/core/ByteIO.h"
#include "platform/core/DataProtection.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/Handle.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace {

// Failures are reported only to the debugger output; callers learn the outcome through IsValid.
void Say(const char* line) { plat::OutputDebugStringA(line); }

// A decoded text ends at its first zero byte; false when that leaves it empty (a record holds both texts) or
// when it would not fit its field with the terminator.
bool Store(const std::vector<uint8_t>& decoded, char* out, uint16_t& length) {
    // For a 5-byte name the field gets 5 bytes and a zero, and the length becomes 5; 248 bytes or
    // more are refused because kTextBytes counts the terminator.
    size_t n = 0;
    while (n < decoded.size() && decoded[n] != 0) ++n;
    if (n == 0 || n >= CMVL_SavePassword::kTextBytes) return false;
    std::memcpy(out, decoded.data(), n);
    out[n] = 0;
    length = static_cast<uint16_t>(n);
    return true;
}

// Subtracting each byte from 255 flips all its bits, e.g. 'A' (65) becomes 190; doing it twice
// gives the text back, so the same helper encodes and decodes.
std::vector<uint8_t> Inverted(const uint8_t* data, size_t n) {
    std::vector<uint8_t> out(data, data + n);
    for (uint8_t& b : out) b = static_cast<uint8_t>(255 - b);
    return out;
}

// The bytes are zeroed before clear so that the contents do not remain in the released storage.
void Wipe(std::vector<uint8_t>& bytes) {
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace

CMVL_SavePassword::~CMVL_SavePassword() { Clear(); }

// Whole fields are zeroed, not just their used length, so no tail of a longer earlier text
// remains.
void CMVL_SavePassword::Clear() {
    sodium_memzero(m_userName, sizeof m_userName);
    sodium_memzero(m_password, sizeof m_password);
    m_userNameLength = 0;
    m_passwordLength = 0;
    m_valid = 0;
}

int32_t CMVL_SavePassword::Set(const char* userName, const char* password) {
    // Clearing first means that a refused pair leaves nothing of an earlier one.
    Clear();
    // strnlen is bounded at kTextBytes: a text of 248 bytes or more reads as 248 and is refused by
    // the test below.
    const size_t user = userName ? strnlen(userName, kTextBytes) : 0;
    const size_t pass = password ? strnlen(password, kTextBytes) : 0;
    if (user == 0 || pass == 0 || user >= kTextBytes || pass >= kTextBytes) return 0;
    std::memcpy(m_userName, userName, user);
    std::memcpy(m_password, password, pass);
    m_userNameLength = static_cast<uint16_t>(user);
    m_passwordLength = static_cast<uint16_t>(pass);
    m_valid = 1;
    return 1;
}

void CMVL_SavePassword::LoadData() {
    Clear();
    plat::HANDLE file = plat::CreateFileA(kFileName, plat::GENERIC_READ, plat::FILE_SHARE_READ, nullptr,
                                          plat::OPEN_EXISTING, 0, nullptr);
    if (file == plat::INVALID_HANDLE_VALUE) {
        Say("CMVL_SavePassword::LoadData() - Invalid handle value\n");
        return;
    }
    // An empty file or an unknown size is rejected before any buffer is allocated.
    const plat::DWORD size = plat::GetFileSize(file, nullptr);
    if (size == 0 || size == plat::INVALID_FILE_SIZE) {
        plat::CloseHandle(file);
        Say("CMVL_SavePassword::LoadData() - Invalid file size\n");
        return;
    }
    std::vector<uint8_t> bytes(size);
    plat::DWORD got = 0;
    // A short read counts as a failure, as does a failed call.
    const bool read = plat::ReadFile(file, bytes.data(), size, &got, nullptr) && got == size;
    plat::CloseHandle(file);
    if (!read) {
        Wipe(bytes);
        Say("CMVL_SavePassword::LoadData() - Error reading file\n");
        return;
    }
    // Ok is checked once after all the fields are read, and the pointers taken by Here are used
    // only when it reports success.
    plat::ByteReader r(bytes.data(), bytes.size());
    const uint32_t magic = r.U32();
    r.U32();   // the version is not compared
    const uint32_t method = r.U32();
    const uint8_t n = r.U8();
    const uint8_t* user = r.Here();
    r.Skip(n);
    const uint8_t m = r.U8();
    const uint8_t* pass = r.Here();
    r.Skip(m);
    if (!r.Ok() || magic != kMagic) {
        Wipe(bytes);
        Say("CMVL_SavePassword::LoadData() - Invalid file format\n");
        return;
    }
    // A record must hold both texts, so a zero length for either one is refused.
    if (n == 0 || m == 0) {
        Wipe(bytes);
        Say(n == 0 ? "CMVL_SavePassword::LoadData() - User name length is 0\n"
                   : "CMVL_SavePassword::LoadData() - Password length is 0\n");
        return;
    }
    std::vector<uint8_t> userText, passText;
    bool opened = true;
    // The name is inverted under both the inverted and the sealed method and is copied as it is
    // under the plain method.
    if (method == kMethodInverted || method == kMethodSealed) userText = Inverted(user, n);
    else userText.assign(user, user + n);
    // Only the sealed method passes the password through CryptUnprotectData; when that fails,
    // opened is false and neither text is stored.
    if (method == kMethodInverted) passText = Inverted(pass, m);
    else if (method == kMethodSealed) opened = plat::CryptUnprotectData(pass, m, passText);
    else passText.assign(pass, pass + m);
    // The && chain stores the password only after the name has been stored.
    const bool stored = opened && Store(userText, m_userName, m_userNameLength) &&
                        Store(passText, m_password, m_passwordLength);
    // All the temporaries are wiped whether or not storing succeeded.
    Wipe(bytes);
    Wipe(userText);
    Wipe(passText);
    if (!stored) {
        // Clear is needed because the name may already be in its field when the password is
        // refused.
        Clear();
        Say("CMVL_SavePassword::LoadData() - Invalid file format\n");
        return;
    }
    m_valid = 1;
}

void CMVL_SavePassword::SaveData() {
    // Without a valid pair there is nothing to write, and an existing file is left as it is.
    if (!m_valid) return;
    std::vector<uint8_t> user = Inverted(reinterpret_cast<const uint8_t*>(m_userName), m_userNameLength);
    std::vector<uint8_t> sealed;
    // The length byte stays, so a password whose sealed form passes 255 bytes is not kept.
    if (m_passwordLength + plat::kProtectOverhead > kMaxStored ||
        !plat::CryptProtectData(reinterpret_cast<const uint8_t*>(m_password), m_passwordLength, sealed)) {
        Wipe(user);
        Say("CMVL_SavePassword::SaveData() - Error writing password\n");
        return;
    }
    // CREATE_ALWAYS replaces an existing file, share mode 0 keeps other openers out during the
    // write, and kOwnerOnly gives the file owner-only access.
    plat::HANDLE file = plat::CreateFileA(kFileName, plat::GENERIC_WRITE, 0, &plat::kOwnerOnly, plat::CREATE_ALWAYS,
                                          0, nullptr);
    if (file == plat::INVALID_HANDLE_VALUE) {
        Wipe(user);
        Say("CMVL_SavePassword::SaveData() - Invalid handle value\n");
        return;
    }
    // Each header word gets its own writer so that a step can point at its four bytes.
    plat::ByteWriter magic, version, method;
    magic.U32(kMagic);
    version.U32(kVersion);
    method.U32(kMethodSealed);
    // Both lengths fit in a byte: the name is at most 247 bytes, and the sealed password is at
    // most 255 bytes by the check above.
    const uint8_t userLength = static_cast<uint8_t>(user.size()), passLength = static_cast<uint8_t>(sealed.size());
    struct Step {
        const void* data;
        size_t size;
        const char* failure;
    };
    // The steps are listed in file order; the first write that fails or falls short stops the loop
    // and supplies the message.
    const Step steps[] = {
        {magic.Data().data(), 4, "CMVL_SavePassword::SaveData() - Error writing file header\n"},
        {version.Data().data(), 4, "CMVL_SavePassword::SaveData() - Error writing file version\n"},
        {method.Data().data(), 4, "CMVL_SavePassword::SaveData() - Error writing encoding method\n"},
        {&userLength, 1, "CMVL_SavePassword::SaveData() - Error writing user name length\n"},
        {user.data(), user.size(), "CMVL_SavePassword::SaveData() - Error writing user name\n"},
        {&passLength, 1, "CMVL_SavePassword::SaveData() - Error writing password length\n"},
        {sealed.data(), sealed.size(), "CMVL_SavePassword::SaveData() - Error writing password\n"},
    };
    const char* failure = nullptr;
    for (const Step& step : steps) {
        plat::DWORD written = 0;
        if (!plat::WriteFile(file, step.data, static_cast<plat::DWORD>(step.size), &written, nullptr) ||
            written != step.size) {
            failure = step.failure;
            break;
        }
    }
    // The handle is closed before DeleteFileA, so a partly written file is removed and no
    // incomplete record stays behind.
    plat::CloseHandle(file);
    if (failure) {
        Say(failure);
        plat::DeleteFileA(kFileName);
    }
    Wipe(user);
    Wipe(sealed);
}

// The file is removed whether or not it exists, and then the fields are wiped.
void CMVL_SavePassword::DeleteData() {
    plat::DeleteFileA(kFileName);
    Clear();
}
