/*
 * Checks the plat INI functions against the rules each test names: reading strings and integers,
 * cutting values to the buffer, rewriting files while keeping every other line, and refusing
 * writes that cannot be done. kSettings gathers edge cases in one text: blanks around keys,
 * quotes, a key given twice, a line without an equals sign, a padded section name and a section
 * named a second time. The last test checks that profile::Document, built once from a text,
 * answers every section and key pair as profile::FindValue does on that same text.
 */
#include "platform/core/Profile.h"
#include "platform/core/ProfileText.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace plat;

namespace {

// MouseSpeed appears twice and so does [System]; the reads below take only the first key and only
// the first System section, which is why Late is never found.
const char* const kSettings =
    "; player settings\r\n"
    "[System]\r\n"
    "MouseSpeed = 14\r\n"
    "  Gamma=  60  \r\n"
    "ChatLogDir=\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Lonely\"=1\r\n"
    "unknown line without equals\r\n"
    "MouseSpeed=99\r\n"
    "[ key_bindings ]\r\n"
    "Forward=87\n"
    "Negative=-250\r\n"
    "Hex=0x10\r\n"
    "Digits=12abc\r\n"
    "Plus=+7\r\n"
    "Word=abc\r\n"
    "Huge=4294967297\r\n"
    "[System]\r\n"
    "Late=1\r\n";

// size lets a case pass a buffer length smaller than the 256 bytes of out; the returned count is
// stored only when returned is given.
std::string Get(const std::string& file, const char* section, const char* key, const char* def = "dflt",
                DWORD size = 256, DWORD* returned = nullptr) {
    char out[256];
    const DWORD n = GetPrivateProfileStringA(section, key, def, out, size, file.c_str());
    if (returned) *returned = n;
    return out;
}

} // namespace

TEST(Profile, ReadsStringsWithWindowsRules) {
    TempFolder tmp;
    tmp.Write("MVConfig.ini", kSettings);
    const std::string file = tmp.Win("mvconfig.INI");
    struct Case { const char* what; const char* section; const char* key; const char* def; std::string expected; };
    // Quotes are removed only as a pair around a value, so the key Lonely" keeps its lone quote; a
    // null default reads as empty, and a default loses its trailing blanks.
    const Case cases[] = {
        {"spaces around equals", "System", "MouseSpeed", "10", "14"},
        {"section and key without case", "SYSTEM", "mousespeed", "10", "14"},
        {"leading blanks and tabs trimmed", "System", "Gamma", "50", "60"},
        {"empty value is not the default", "System", "ChatLogDir", "dflt", ""},
        {"double quotes removed, inside kept", "System", "Quoted", "", "  spaced  "},
        {"single quotes removed", "System", "Single", "", "x"},
        {"missing key gives default", "System", "Language", "0", "0"},
        {"default loses trailing blanks", "System", "Language", "abc  ", "abc"},
        {"null default is empty", "System", "Language", nullptr, ""},
        {"missing section gives default", "Interface", "FontSize", "12", "12"},
        {"section name trimmed", "Key_Bindings", "Forward", "0", "87"},
        {"unknown lines never match", "System", "unknown line without equals", "d", "d"},
        {"key before a later section only", "System", "Late", "no", "no"},
        {"comment line is not a key", "System", "; player settings", "d", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD n = 0;
        EXPECT_EQ(Get(file, c.section, c.key, c.def, 256, &n), c.expected);
        // The returned count is the length of the text copied, not counting the terminator.
        EXPECT_EQ(n, c.expected.size());
    }
    // A missing file reads as if every key were missing.
    EXPECT_EQ(Get(tmp.Win("missing.ini"), "System", "MouseSpeed", "10"), "10");
}

TEST(Profile, CutsLongValuesToTheBuffer) {
    TempFolder tmp;
    tmp.Write("s.ini", "[A]\r\nName=abcdefgh\r\n");
    struct Case { const char* what; DWORD size; std::string expected; DWORD returned; };
    // Size counts the terminator: with 8 bytes only 7 of the 8 characters fit, and the count
    // returned is 7.
    const Case cases[] = {
        {"fits", 9, "abcdefgh", 8},
        {"one short", 8, "abcdefg", 7},
        {"tiny", 2, "a", 1},
        {"room for the zero only", 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD n = 99;
        EXPECT_EQ(Get(tmp.Win("s.ini"), "A", "Name", "", c.size, &n), c.expected);
        EXPECT_EQ(n, c.returned);
    }
    char out[4] = {'x', 'x', 'x', 0};
    // With size 0 nothing is written, not even a terminator.
    EXPECT_EQ(GetPrivateProfileStringA("A", "Name", "", out, 0, tmp.Win("s.ini").c_str()), 0u);
    EXPECT_EQ(out[0], 'x');
    // A null section gives an empty string and 0 rather than the default d.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, "Name", "d", out, 4, tmp.Win("s.ini").c_str()), 0u);
    EXPECT_EQ(out[0], '\0');
}

TEST(Profile, ReadsIntegersLikeWindows) {
    TempFolder tmp;
    tmp.Write("MVConfig.ini", kSettings);
    const std::string file = tmp.Win("MVConfig.ini");
    struct Case { const char* what; const char* key; int32_t def; UINT expected; };
    // Only leading decimal digits with an optional sign are read: 0x10 stops at x after 0, 12abc
    // gives 12, and 4294967297 is 2^32 + 1, which wraps to 1.
    const Case cases[] = {
        {"plain", "Forward", 0, 87},
        {"negative", "Negative", 0, static_cast<UINT>(-250)},
        {"hex is not read", "Hex", 5, 0},
        {"leading digits only", "Digits", 5, 12},
        {"plus sign", "Plus", 0, 7},
        {"no digits", "Word", 5, 0},
        {"wraps at 32 bits", "Huge", 0, 1},
        {"missing gives default", "Missing", -3, static_cast<UINT>(-3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetPrivateProfileIntA("Key_Bindings", c.key, c.def, file.c_str()), c.expected);
    }
    // A key present with an empty value reads as 0, not as the default 9.
    EXPECT_EQ(GetPrivateProfileIntA("System", "ChatLogDir", 9, file.c_str()), 0u);   // present but empty
    EXPECT_EQ(GetPrivateProfileIntA("System", "MouseSpeed", 10, tmp.Win("none.ini").c_str()), 10u);
}

TEST(Profile, WritesKeepEveryOtherLine) {
    struct Case { const char* what; std::string before; const char* section; const char* key; const char* value; std::string after; };
    // A written line is key=value with no blanks, in the key spelling the file already uses; a new
    // key goes after the last key of its section, before comments and blank lines. An existing
    // line keeps its line end, new lines end in \r\n, a last line without an end gets one first,
    // and a lone trailing carriage return is kept as it is.
    const Case cases[] = {
        {"missing file is created", "", "System", "Gamma", "50", "[System]\r\nGamma=50\r\n"},
        {"existing key line rewritten, spelling of the file kept",
         "; c\r\n[System]\r\n  MouseSpeed = 14 \r\nGamma=1\r\n", "SYSTEM", "mousespeed", "3",
         "; c\r\n[System]\r\nMouseSpeed=3\r\nGamma=1\r\n"},
        {"new key after the last key of its section",
         "[System]\r\nA=1\r\n; note\r\n\r\n[Other]\r\nB=2\r\n", "system", "C", "x",
         "[System]\r\nA=1\r\nC=x\r\n; note\r\n\r\n[Other]\r\nB=2\r\n"},
        {"new key in an empty section", "[Empty]\r\n[Next]\r\n", "Empty", "K", "v", "[Empty]\r\nK=v\r\n[Next]\r\n"},
        {"new key in the last section without a final line end", "[S]\r\nA=1", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"new key after a last line ending in a lone carriage return", "[S]\r\nA=1\r", "S", "B", "2",
         "[S]\r\nA=1\r\r\nB=2\r\n"},
        {"section header ending in a lone carriage return", "[S\r", "S", "B", "2", "[S\r\r\nB=2\r\n"},
        {"missing section appended", "x=1\r\n[S]\r\nA=1\r\n", "New", "K", "", "x=1\r\n[S]\r\nA=1\r\n[New]\r\nK=\r\n"},
        {"missing section after a file without final line end", "[S]\r\nA=1", "T", "K", "v", "[S]\r\nA=1\r\n[T]\r\nK=v\r\n"},
        {"unix line ends kept", "[S]\nA=1\nB=2\n", "S", "A", "9", "[S]\nA=9\nB=2\n"},
        {"only the first of two equal keys", "[S]\r\nA=1\r\nA=2\r\n", "S", "A", "5", "[S]\r\nA=5\r\nA=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // An empty before means no file at all, which is how the first case tests creation.
        if (!c.before.empty()) tmp.Write("MVConfig.ini", c.before);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, tmp.Win("MVConfig.ini").c_str()));
        EXPECT_EQ(tmp.Read("MVConfig.ini"), c.after);
    }
}

TEST(Profile, WrittenValuesReadBack) {
    TempFolder tmp;
    const std::string file = tmp.Win("setting.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("Init", "width", "1024", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Init", "height", "768", file.c_str()));
    // INIT and WIDTH find the section and key written first, so the file keeps [Init] and width
    // while the value becomes 800.
    EXPECT_TRUE(WritePrivateProfileStringA("INIT", "WIDTH", "800", file.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("init", "width", 0, file.c_str()), 800u);
    EXPECT_EQ(GetPrivateProfileIntA("init", "height", 0, file.c_str()), 768u);
    EXPECT_EQ(tmp.Read("setting.ini"), "[Init]\r\nwidth=800\r\nheight=768\r\n");
}

TEST(Profile, RefusedWritesLeaveTheFileAlone) {
    TempFolder tmp;
    tmp.Write("bugrptop.ini", "[Options]\r\nE-mail=a@b\r\n");
    const std::string file = tmp.Win("bugrptop.ini");
    // The file is read-only on disk, so each write below must fail and leave its bytes as they
    // were.
    chmod(tmp.Unix("bugrptop.ini").c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileStringA("Options", "E-mail", "c@d", file.c_str()));
    EXPECT_EQ(tmp.Read("bugrptop.ini"), "[Options]\r\nE-mail=a@b\r\n");
    // A null key is refused here as well.
    EXPECT_FALSE(WritePrivateProfileStringA("Options", nullptr, "c@d", file.c_str()));
    // A file under missing folders is not created.
    EXPECT_FALSE(WritePrivateProfileStringA("Options", "E-mail", "x", tmp.Win("no\\such\\dir.ini").c_str()));
}

// The text split once answers every lookup as the text itself does, on the settings above and on cut, empty
// and broken texts; the keys it lists are those lookups find, in file order.
TEST(Profile, ADocumentSplitOnceAnswersAsTheText) {
    const std::string settings = kSettings;
    // The cut texts stop in the middle of a key name and of a section header, so both readers must
    // treat an unfinished last line alike.
    const std::string texts[] = {
        settings,
        settings.substr(0, settings.find("Gamma") + 3),            // cut inside a key
        settings.substr(0, settings.find("[ key_") + 4),            // cut inside a section name
        "",
        "=1\n[]\n=2\nA=3\n[\nB = 4",                               // empty names, an unclosed section
        "A=1\r\r\n[S]\r\nA=\"\r\n[s]\r\na=2\r\n;[T]\r\nT=3",
    };
    const char* const sections[] = {"System", "SYSTEM", "key_bindings", "", "S", "T", "[T]", "Nowhere"};
    const char* const keys[] = {"MouseSpeed", "gamma", "ChatLogDir", "Quoted", "Single", "Lonely\"", "Late",
                                "Forward",    "Huge",  "A",          "a",      "B",      "T",       ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // For every text, each section and key pair is compared, including the empty name and [T]
        // spelled with brackets.
        const profile::Document document(text);
        for (const char* section : sections)
            for (const char* key : keys)
                EXPECT_EQ(document.Find(section, key), profile::FindValue(text, section, key)) << section << "/" << key;
    }

    const profile::Document document(settings);
    // Keys looks up its section without regard to case and lists, in file order, only the keys of
    // the first System section that have an equals sign: the line without one, the repeated
    // MouseSpeed and Late are left out.
    EXPECT_EQ(document.Keys("system"),
              (std::vector<std::string>{"MouseSpeed", "Gamma", "ChatLogDir", "Quoted", "Single", "Lonely\""}));
    EXPECT_EQ(document.Find("System", "MouseSpeed"), "14") << "the first of a key named twice";
    EXPECT_EQ(document.Find("System", "Late"), std::nullopt) << "a section named again is not read";
    EXPECT_TRUE(document.Keys("Nowhere").empty());
}

