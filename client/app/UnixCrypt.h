#pragma once

// The traditional DES password hash of crypt(3) as Seventh Edition Unix computes it: the first 8 key
// characters at 7 bits each, two salt characters that swap bits of the expansion, 25 encryptions of a
// zero block. out gets the 2 salt characters, 11 characters of ./0-9A-Za-z and a terminator; a salt whose
// second character is the terminator repeats the first one. Salt characters outside the alphabet are taken
// by their low six bits after the alphabet's offsets, as the traditional crypt routine does; nothing is read past a
// terminator. No state is kept between calls: the key schedule is wiped before returning.
void UnixCrypt(const char* key, const char* salt, char out[14]);
