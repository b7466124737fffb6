/*
 * Computes the traditional DES-based crypt hash, holding one bit per byte. The key's characters
 * become 64 key bits, SetKey derives sixteen 48-bit round keys from them, and the salt permutes a
 * copy of the expansion table. Encrypt then runs the 16-round cipher over the shared block 25
 * times in place. The final block is read six bits at a time into the output alphabet. All work
 * happens in one CryptState on the stack, which is zeroed at the end, as are each helper's
 * temporary bit arrays.
 */
#include "client/app/UnixCrypt.h"

#include <cstdint>
#include <cstring>

namespace {

// The standard DES tables, 1-based bit numbers.
constexpr uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// kFP is the inverse of kIP; Encrypt applies it after the last round's halves are swapped.
constexpr uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// PC1 split in two: kPC1C fills the 28-bit C half and kPC1D the D half. Neither names positions 8,
// 16, ..., 64, so the eighth bit of each key byte is never used.
constexpr uint8_t kPC1C[28] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                               10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36};
constexpr uint8_t kPC1D[28] = {63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                               14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Left rotations per round; they sum to 28, so C and D are back in their starting order after
// round 16.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// kPC2C picks from C by positions 1..28; kPC2D's positions are 29..56, and SetKey subtracts 28
// from them to index D.
constexpr uint8_t kPC2C[24] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                               23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2};
constexpr uint8_t kPC2D[24] = {41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                               44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// Expands the 32-bit right half to 48 bits; UnixCrypt copies it into CryptState.expansion before
// the salt swaps, so this table itself is never changed.
constexpr uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
// Eight S-boxes of 64 entries each, read at row * 16 + column, with the row from a group's outer
// two bits and the column from its middle four.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6,  12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0,  15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};
// Permutes the 32 S-box output bits before they are XORed into the left half.
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Everything derived from the key, one bit per byte as the traditional crypt routine holds it.
struct CryptState {
    // Round r's 48-bit subkey; filled by SetKey and read by round r of Encrypt.
    uint8_t keySchedule[16][48];
    uint8_t expansion[48];          // kE with the salt's swaps
    // Encrypt never writes bits 64 and 65, so they stay zero from UnixCrypt's value-initialised
    // state, which also makes the first encryption one of a zero block.
    uint8_t block[66];              // 64 bits of data and 2 zero bits that round the output to 11 characters
};

// Builds all sixteen subkeys from one key: PC1 splits it into C and D, each round rotates both
// left by its shift count, and PC2 takes 24 bits from each half.
void SetKey(CryptState& s, const uint8_t key[64]) {
    uint8_t c[28];
    uint8_t d[28];
    for (int i = 0; i < 28; ++i) {
        c[i] = key[kPC1C[i] - 1];
        d[i] = key[kPC1D[i] - 1];
    }
    for (int round = 0; round < 16; ++round) {
        // Rotates one bit at a time: with a shift of 2, the old c[0] ends at position 26 and the
        // old c[1] at 27.
        for (int k = 0; k < kShifts[round]; ++k) {
            const uint8_t c0 = c[0];
            const uint8_t d0 = d[0];
            std::memmove(c, c + 1, 27);
            std::memmove(d, d + 1, 27);
            c[27] = c0;
            d[27] = d0;
        }
        for (int i = 0; i < 24; ++i) {
            s.keySchedule[round][i] = c[kPC2C[i] - 1];
            // kPC2D counts D from 29, so 28 + 1 is taken off; for example, entry 41 reads d[12].
            s.keySchedule[round][i + 24] = d[kPC2D[i] - 28 - 1];
        }
    }
    // explicit_bzero is used so these wipes of key bits are not removed as dead stores.
    explicit_bzero(c, sizeof c);
    explicit_bzero(d, sizeof d);
}

// One DES encryption of s.block in place, using the salted s.expansion in place of kE, so the salt
// changes every round's function.
void Encrypt(CryptState& s) {
    uint8_t lr[64];
    // Initial permutation into a working copy; left and right below are its two 32-bit halves.
    for (int i = 0; i < 64; ++i) lr[i] = s.block[kIP[i] - 1];
    uint8_t* left = lr;
    uint8_t* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        uint8_t saved[32];
        // The old right half becomes the new left half after the round, so it is saved before
        // right is overwritten.
        std::memcpy(saved, right, 32);
        uint8_t preS[48];
        for (int i = 0; i < 48; ++i) preS[i] = right[s.expansion[i] - 1] ^ s.keySchedule[round][i];
        uint8_t f[32];
        for (int box = 0; box < 8; ++box) {
            const uint8_t* b = preS + 6 * box;
            // For the six bits 1 0 1 1 0 1, the row is 3 (first and last bits) and the column is 6
            // (middle bits 0110), so the entry read is 3 * 16 + 6 = 54.
            const int row = (b[0] << 1) | b[5];
            const int column = (b[1] << 3) | (b[2] << 2) | (b[3] << 1) | b[4];
            const int value = kS[box][row * 16 + column];
            // Each box value's four bits are written most significant first.
            for (int bit = 0; bit < 4; ++bit) f[4 * box + bit] = (value >> (3 - bit)) & 1;
        }
        // Together with the copy below, this makes each round left, right = right, left XOR P(f).
        for (int i = 0; i < 32; ++i) right[i] = left[i] ^ f[kP[i] - 1];
        std::memcpy(left, saved, 32);
    }
    // After the 16th round the halves are put back as right then left before the final
    // permutation.
    uint8_t swapped[64];
    std::memcpy(swapped, right, 32);
    std::memcpy(swapped + 32, left, 32);
    for (int i = 0; i < 64; ++i) s.block[i] = swapped[kFP[i] - 1];
    explicit_bzero(lr, sizeof lr);
    explicit_bzero(swapped, sizeof swapped);
}

// A salt or output character's six bits: its offset in the alphabet for alphabet characters; others
// through the same offsets, signed as plain characters are, cut to six bits.
int SaltBits(char c) {
    // Worked values: '.' gives 0, '0' gives 2, 'A' gives 12 (65 - 7 - 46), and 'a' gives 38 (97 -
    // 6 - 7 - 46).
    int v = static_cast<signed char>(c);
    if (v > 'Z') v -= 6;
    if (v > '9') v -= 7;
    // The mask keeps any character within 0..63; for example, '!' (33) gives -13, which masks to
    // 51.
    return (v - '.') & 0x3F;
}

// The inverse of SaltBits for 0..63: 0..11 become '.', '/' and '0'-'9'; 12..37 become 'A'-'Z'
// after adding 7; 38..63 become 'a'-'z' after adding 6 more.
char AlphabetCharacter(int bits) {
    int c = bits + '.';
    if (c > '9') c += 7;
    if (c > 'Z') c += 6;
    return static_cast<char>(c);
}

}  // namespace

void UnixCrypt(const char* key, const char* salt, char out[14]) {
    CryptState s{};
    uint8_t keyBits[64] = {};
    // Each character's low seven bits fill the first seven bits of its byte, most significant
    // first. Shorter keys leave the remaining bytes zero, and characters after the eighth are
    // never read.
    for (int i = 0; i < 8 && key[i] != '\0'; ++i)
        for (int bit = 0; bit < 7; ++bit) keyBits[8 * i + bit] = (key[i] >> (6 - bit)) & 1;
    SetKey(s, keyBits);
    explicit_bzero(keyBits, sizeof keyBits);

    std::memcpy(s.expansion, kE, sizeof kE);
    // salt[1] is read only when salt[0] is not the terminator, so a salt of one character is never
    // read past its end.
    const char saltText[2] = {salt[0], salt[0] != '\0' ? salt[1] : '\0'};
    for (int i = 0; i < 2; ++i) {
        const int bits = SaltBits(saltText[i]);
        for (int j = 0; j < 6; ++j) {
            // Bit j of salt character i swaps expansion entries 6i+j and 6i+j+24; a first
            // character giving bits 5 (binary 101) swaps entries 0 and 24, and 2 and 26.
            if ((bits >> j) & 1) {
                const uint8_t t = s.expansion[6 * i + j];
                s.expansion[6 * i + j] = s.expansion[6 * i + j + 24];
                s.expansion[6 * i + j + 24] = t;
            }
        }
    }
    // Each call encrypts the previous output under the same key schedule.
    for (int i = 0; i < 25; ++i) Encrypt(s);

    out[0] = saltText[0];
    out[1] = saltText[1] != '\0' ? saltText[1] : saltText[0];
    for (int i = 0; i < 11; ++i) {
        int bits = 0;
        // Output character i takes block bits 6i..6i+5, most significant first; the last group
        // includes the two zero bits 64 and 65.
        for (int j = 0; j < 6; ++j) bits = (bits << 1) | s.block[6 * i + j];
        out[i + 2] = AlphabetCharacter(bits);
    }
    out[13] = '\0';
    // The state holds the key schedule, so it is wiped before returning.
    explicit_bzero(&s, sizeof s);
}
