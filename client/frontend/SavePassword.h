#pragma once
#include <cstddef>
#include <cstdint>

// A login name and password kept between runs in "login.dat" in the working folder. This client writes the
// name inverted byte by byte and the password sealed by the user's data protection (only the same account
// opens it again); it reads besides files of the plain and the inverted method. No screen calls it yet.
class CMVL_SavePassword {
public:
    static constexpr uint32_t kMagic = 0x4D564C50;            // 'MVLP': the file begins "PLVM"
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kMethodPlain = 0;
    static constexpr uint32_t kMethodInverted = 1;
    static constexpr uint32_t kMethodSealed = 0x584F4253;     // this client's: name inverted, password sealed
    static constexpr size_t kTextBytes = 248;                 // each text with its terminator
    static constexpr size_t kMaxStored = 255;                 // a stored text's length byte
    static constexpr const char* kFileName = "login.dat";

    CMVL_SavePassword() = default;
    virtual ~CMVL_SavePassword();                             // the texts wiped
    CMVL_SavePassword(const CMVL_SavePassword&) = delete;
    CMVL_SavePassword& operator=(const CMVL_SavePassword&) = delete;

    void Clear();
    // 1 and valid when both texts are non-empty and at most 247 bytes, else 0 and not valid.
    int32_t Set(const char* userName, const char* password);
    void LoadData();
    // Writes "login.dat" anew (0600) when valid; a failed write leaves no file.
    void SaveData();
    void DeleteData();

    bool IsValid() const { return m_valid != 0; }
    const char* UserName() const { return m_userName; }
    const char* Password() const { return m_password; }

private:
    char m_userName[kTextBytes] = {};
    uint16_t m_userNameLength = 0;
    char m_password[kTextBytes] = {};
    uint16_t m_passwordLength = 0;
    uint32_t m_valid = 0;
};
