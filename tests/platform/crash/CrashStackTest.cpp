/*
 * Tests reading crash report text and naming its stack. ReadCrashReport splits a report at its
 * Call stack section into the unchanged head and one entry per line (address, frame, mapping
 * number, offset, module), and refuses text whose stack lines stray from that exact layout.
 * NameCrashStack then rewrites entries that resolve in this image as function+offset file:line and
 * leaves the others as they were.
 */
#include "platform/crash/CrashStack.h"
#include "platform/crash/ProcessMaps.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// clang-format off
[[gnu::noinline]] int NamedInTheStack(int value) { return value * 5 + 2; } constexpr int kNamedLine = __LINE__;
// clang-format on

const std::string kHead = "//=====================================================\r\n"
                          "Crashed at: Tue Dec 15 01:51:30 2026 \r\n"
                          "Exception code: C0000005 ACCESS_VIOLATION\r\n"
                          "Fault address:  557663E81344 02:00000344 /opt/client\r\n"
                          "\r\n"
                          "Registers:\r\n"
                          "RAX:00000000\r\n"
                          "Flags:00010202\r\n"
                          "\r\n";

// Formats an address the way the reader parses it: the mapping number in four hex digits, a colon,
// the offset in at least eight hex digits, a blank and the path; empty when no mapping holds the
// address.
std::string Location(uintptr_t address) {
    plat::MappingInfo mapping;
    if (!plat::FindMapping(address, mapping)) return "";
    char text[1200];
    std::snprintf(text, sizeof text, "%04X:%08" PRIXPTR " %s", mapping.number, mapping.offset, mapping.path);
    return text;
}

TEST(CrashReportReader, TakesTheHandlersStackAndRefusesAnythingElse) {
    const std::string stack = "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n"
                              "557663E81344  7FFF9CA5D6D0  0002:00000344 /opt/client\r\n"
                              "7F137C44524A  7FFF9CA5D6F0  0002:0000124A /usr/lib/libc.so.6\r\n"
                              "00401000  00000010  0000:00000000 \r\n";
    plat::CrashReportText report;
    // The head is everything before Call stack, kept byte for byte, and the two header lines of
    // the stack are not entries.
    ASSERT_TRUE(plat::ReadCrashReport(kHead + stack, report));
    EXPECT_EQ(report.head, kHead);
    ASSERT_EQ(report.stack.size(), 3u);
    EXPECT_EQ(report.stack[0].address, 0x557663E81344u);
    EXPECT_EQ(report.stack[0].frame, 0x7FFF9CA5D6D0u);
    EXPECT_EQ(report.stack[0].number, 2u);
    EXPECT_EQ(report.stack[0].offset, 0x344u);
    EXPECT_EQ(report.stack[0].module, "/opt/client");
    EXPECT_EQ(report.stack[1].module, "/usr/lib/libc.so.6");
    // An entry with mapping 0 and an empty module is kept, not refused.
    EXPECT_EQ(report.stack[2].number, 0u);
    EXPECT_EQ(report.stack[2].module, "");
    EXPECT_TRUE(plat::ReadCrashReport(kHead + stack + "\r\n", report)) << "a named report's closing line";
    // A header with no entry lines is an accepted, empty stack.
    EXPECT_TRUE(plat::ReadCrashReport(kHead + "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n", report));
    EXPECT_TRUE(report.stack.empty());

    const std::string header = "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n";
    struct Case { const char* what; std::string text; };
    // Each refused text breaks one rule: the stack must be present in its numbered form, each line
    // must end in CR LF, hex digits are upper case, fields are split by two blanks, addresses of
    // four or seventeen digits are refused, as is a five-digit mapping number, the module holds no
    // CR, and nothing may follow the blank closing line.
    const Case refused[] = {
        {"no stack", kHead},
        {"the named form", kHead + "Call stack:\r\nAddress   Frame\r\n00401000  00000010  main+1A\r\n"},
        {"cut inside a line", kHead + header + "557663E81344  7FFF9CA5D6D0  0002:000"},
        {"no line end", kHead + header + "557663E81344  7FFF9CA5D6D0  0002:00000344 /opt/client"},
        {"lower-case digits", kHead + header + "557663e81344  7FFF9CA5D6D0  0002:00000344 /opt/client\r\n"},
        {"one blank", kHead + header + "557663E81344 7FFF9CA5D6D0  0002:00000344 /opt/client\r\n"},
        {"short address", kHead + header + "1344  7FFF9CA5D6D0  0002:00000344 /opt/client\r\n"},
        {"17 digits", kHead + header + "11557663E81344000  7FFF9CA5D6D0  0002:00000344 /opt/client\r\n"},
        {"no colon", kHead + header + "557663E81344  7FFF9CA5D6D0  0002-00000344 /opt/client\r\n"},
        {"mapping number too large", kHead + header + "557663E81344  7FFF9CA5D6D0  10002:00000344 /x\r\n"},
        {"a bare CR in the module", kHead + header + "557663E81344  7FFF9CA5D6D0  0002:00000344 /o\rpt\r\n"},
        {"a line after the end", kHead + header + "\r\n557663E81344  7FFF9CA5D6D0  0002:00000344 /opt\r\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(plat::ReadCrashReport(c.text, report));
    }
}

TEST(CrashStackNames, NameFunctionFileAndLineOfThisImage) {
    const uintptr_t named = reinterpret_cast<uintptr_t>(&NamedInTheStack);
    // Location builds the entry the reader would parse from a real report for this function, so
    // naming resolves it at offset 0.
    const std::string location = Location(named);
    ASSERT_FALSE(location.empty());
    const std::string text = kHead + "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n" +
                             "00401000  7FFF0010  " + location + "\r\n" +
                             "00402000  7FFF0020  0003:00000010 /no/such/module\r\n" +
                             "00403000  7FFF0030  0000:00000000 \r\n";
    plat::CrashReportText report;
    ASSERT_TRUE(plat::ReadCrashReport(text, report));
    const std::string named_ = plat::NameCrashStack(report);
    // The named form drops the Logical addr and Module header columns and ends with one more blank
    // line; entries that cannot be resolved, from a missing module or mapping 0, keep their
    // numbered text.
    const std::string expected = kHead + "Call stack:\r\nAddress   Frame\r\n" +
                                 "00401000  7FFF0010  (anonymous namespace)::NamedInTheStack(int)+0 " + __FILE__ + ":" +
                                 std::to_string(kNamedLine) + "\r\n" +
                                 "00402000  7FFF0020  0003:00000010 /no/such/module\r\n" +
                                 "00403000  7FFF0030  0000:00000000 \r\n\r\n";
    EXPECT_EQ(named_, expected);
    // Calling the function keeps it in use, so it stays in the image under its own name.
    EXPECT_EQ(NamedInTheStack(1), 7);
}

} // namespace
