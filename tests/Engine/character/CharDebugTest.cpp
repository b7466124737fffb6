/*
 * Checks the text a character writes through DumpDebugInfo. One helper captures the dump through a
 * temporary stdio file, and another spells an address three ways: decimal, decimal cut to unsigned
 * int, and hexadecimal. The test loads a character from the fixtures and plays action 3. It
 * expects a header naming the character's serial at both ends of the dump, the model, action,
 * timer and matrix lines in between, and no spelling of the character's, its parts' or the
 * fixtures' addresses.
 */
#include "CharFixtures.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

using namespace charfix;

namespace {

std::string Dump(const CZPH_CharBase& c) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    c.DumpDebugInfo(file);
    // The temporary file starts empty, so ftell after the dump is the number of bytes written; the
    // string is sized to that and the file rewound before reading it back.
    std::string text(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

// The forms an address could take in the text: decimal, as the header once wrote it, and hexadecimal.
std::vector<std::string> AddressForms(const void* p) {
    const auto v = reinterpret_cast<uintptr_t>(p);
    char text[3][40];
    std::snprintf(text[0], sizeof text[0], "%" PRIuPTR, v);
    // The cast to unsigned keeps only the low bits of the pointer, the digits a 32-bit print of
    // the address would leave in the text.
    std::snprintf(text[1], sizeof text[1], "%u", static_cast<unsigned>(v));
    std::snprintf(text[2], sizeof text[2], "%" PRIxPTR, v);
    return {text[0], text[1], text[2]};
}

} // namespace

TEST(CharDebug, TheDumpNamesTheCharacterBySerialAndHoldsNoAddress) {
    CharacterWorld world;
    CZPH_CharBase body;
    world.Load(body);
    body.PlayAction(3, 0.0f, 0);
    const std::string text = Dump(body);
    const std::string header = "---------- Debug Info for " + std::to_string(body.Serial()) + " -----------\r\n";
    EXPECT_EQ(text.find(header), 0u);
    // rfind landing at size minus header length means the same header line also closes the dump,
    // not just opens it.
    EXPECT_EQ(text.rfind(header), text.size() - header.size());
    EXPECT_NE(text.find("\t Model = 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t CurrentAction = 3\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t AnimTimer.Rate = 1.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t 1.000000 0.000000 0.000000 0.000000 \r\n"), std::string::npos);
    for (const void* p : {static_cast<const void*>(&body), static_cast<const void*>(body.Model),
                          static_cast<const void*>(body.Skeleton), static_cast<const void*>(&world.manager),
                          static_cast<const void*>(&world.sink), static_cast<const void*>(body.ActionTable.data())})
        for (const std::string& form : AddressForms(p)) EXPECT_EQ(text.find(form), std::string::npos) << form;
    CZPH_CharBase other;
    // A second character gets a different serial, which is what makes the serial usable as the
    // dump's name for a character.
    EXPECT_NE(other.Serial(), body.Serial());
}
