#pragma once
#include <cstdint>

// The user name and password text of the last typed login, kept for the automatic repeats. The password is
// wiped as soon as the login screen is left and when the object ends.
class CMVL_LoginCredentials {
public:
    static constexpr int32_t kUserSize = 21;
    static constexpr int32_t kPasswordSize = 39;

    CMVL_LoginCredentials() = default;
    ~CMVL_LoginCredentials() { Clear(); }
    CMVL_LoginCredentials(const CMVL_LoginCredentials&) = delete;
    CMVL_LoginCredentials& operator=(const CMVL_LoginCredentials&) = delete;

    // Each text cut to its buffer and terminated.
    void Store(const char* user, const char* password);
    // Zeroes both texts (explicit_bzero: a zeroing the compiler keeps).
    void Clear();
    // Zeroes the password only: the user name stays for the forum, the bug report and the network log.
    void ClearPassword();
    const char* User() const { return m_user; }
    const char* Password() const { return m_password; }

private:
    char m_user[kUserSize] = {};
    char m_password[kPasswordSize] = {};
};
