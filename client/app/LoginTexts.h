#pragma once
#include <cstdint>

// The texts of the login flow that stand alone: the password hash the authentication server checks, the
// name check of the login screen and the world address key.

// The hash the login sends: UnixCrypt with the password as key and as salt, so the text begins with the
// password's first two characters. Weak, but it is what the servers compare; never log it or the password.
void HashPassword(const char* password, char out[14]);

// 1 unless the user name or the password holds a blank, a double quote, a percent sign or an apostrophe.
int32_t IsValidName(const char* userName, const char* password);

// "a.b.c.d" to (a << 24) | (b << 16) | (c << 8) | d. Only the first 255 characters count; parts are the runs
// between dots and line feeds, each read as a decimal integer (leading blanks, a sign, then digits) and cut
// to the low 8 bits of its exact value; fewer than four parts give 0.
uint32_t ParseDottedAddress(const char* text);
