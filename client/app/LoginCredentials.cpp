/*
 * Keeps, replaces and zeroes the login texts in their fixed buffers.
 */
#include "client/app/LoginCredentials.h"

#include <cstring>

void CMVL_LoginCredentials::Store(const char* user, const char* password) {
    // Zeroing first leaves no byte of a longer earlier text past the new one. Copying at most size
    // minus one into the zeroed buffer keeps the last byte 0.
    Clear();
    std::strncpy(m_user, user ? user : "", kUserSize - 1);
    std::strncpy(m_password, password ? password : "", kPasswordSize - 1);
}

void CMVL_LoginCredentials::Clear() {
    explicit_bzero(m_user, sizeof m_user);
    explicit_bzero(m_password, sizeof m_password);
}

void CMVL_LoginCredentials::ClearPassword() {
    explicit_bzero(m_password, sizeof m_password);
}
