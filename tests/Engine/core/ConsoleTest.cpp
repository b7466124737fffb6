/*
 * Tests the console's command list, line execution, typed input, history, output buffer, scripts
 * and dumps. A command list names each command with an event id, a parameter count and its type
 * words. A count above 100 marks the parameters as optional, so 101 is one optional float.
 * Executing a line sends at most one event to the sink, carrying the parsed arguments, and returns
 * an error code when nothing is sent. RecordingHandler turns each event into a string for
 * comparison, and each case uses a fresh console.
 */
#include "Engine/core/Console.h"

#include "Engine/core/FileLocator.h"

#include "tests/support/TempFolder.h"
#include "platform/core/Clock.h"
#include "tools/datagen/DefinitionListWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using datagen::ConsoleCommandEntry;

// Writes each event it receives as text: "type mode args...". The pointers of an event live only while
// it is handled, so what they point to is copied here. kinds says how to show the arguments: I integer,
// F float, X a float's bits in hex, S text, V vector.
class RecordingHandler : public CZPH_EventHandler {
public:
    // One letter per argument; only the first three letters are used, and any letter not listed is
    // read as a vector.
    std::string kinds;
    std::vector<std::string> events;

    void OnEvent(CZPH_EngineEvent* event, float mode, void* object) override {
        // The mode shows whether the event sets a value or only queries it.
        std::string s = std::to_string(event->type) + (mode == kEventModeSet ? " set" : " query");
        if (object != nullptr) s += " object";
        const CZPH_EventArg* args[3] = {&event->arg1, &event->arg2, &event->arg3};
        // The loop stops at three arguments or the end of kinds, so an empty kinds string shows
        // only the type and mode.
        for (size_t i = 0; i < kinds.size() && i < 3; ++i) {
            char text[300];
            switch (kinds[i]) {
            case 'I': std::snprintf(text, sizeof(text), " %d", args[i]->I32()); break;
            case 'F': std::snprintf(text, sizeof(text), " %g", static_cast<double>(args[i]->Float())); break;
            case 'X': std::snprintf(text, sizeof(text), " %08x", args[i]->U32()); break;
            // Reads the argument as C text, which is valid only during this call.
            case 'S': std::snprintf(text, sizeof(text), " %s", args[i]->Ptr<const char>()); break;
            default: {
                // The vector argument points at three floats.
                const float* v = args[i]->Ptr<const float>();
                std::snprintf(text, sizeof(text), " (%g,%g,%g)", static_cast<double>(v[0]), static_cast<double>(v[1]),
                              static_cast<double>(v[2]));
            }
            }
            s += text;
        }
        events.push_back(s);
    }
};

const std::vector<ConsoleCommandEntry> kCommands = {
    {"GAMMA", 13, 101, {"FLT"}},
    {"SHAKE", 50, 2, {"FLT", "FLT"}},
    {"SCREENSHOT", 30, 0, {}},
    {"SNOW", 56, 1, {"INT"}},
    {"SWAY", 61, 101, {"FLT"}},
    {"SPAWN", 100, 2, {"INT", "VEC"}},
    {"DUMP", 3, 1, {"STR"}},
    {"LEVEL", 83, 1, {"DWR"}},
};

// A parse failure aborts only this helper; the calling test carries on.
void LoadCommands(CZPH_Console& console, const std::vector<ConsoleCommandEntry>& commands) {
    const std::string text = datagen::CommandListText(commands);
    ASSERT_EQ(console.ParseCommandList(text.data(), text.size()), 0);
}

void Type(CZPH_Console& console, const std::string& keys) {
    // Each key goes through OnChar, where carriage return enters the line, tab completes,
    // backspace deletes and escape ends history browsing.
    for (char c : keys) console.OnChar(c, 1);
}

std::vector<std::string> Output(const CZPH_Console& console) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < console.OutputCount(); ++i) lines.push_back(console.OutputLine(i));
    return lines;
}

std::string LastOutput(const CZPH_Console& console) {
    // An empty string stands for no output yet.
    return console.OutputCount() ? console.OutputLine(console.OutputCount() - 1) : "";
}

TEST(Console, ExecutesLinesAsEvents) {
    struct Case {
        const char* what;
        const char* line;
        const char* kinds;
        plat::HRESULT result;
        const char* event;                       // null: nothing sent
    };
    const Case cases[] = {
        {"optional float without a word is a query", "gamma", "", 0, "13 query"},
        {"blanks after the name are no word", "gamma   ", "", 0, "13 query"},
        {"optional float given", "gamma 1.2", "F", 0, "13 set 1.2"},
        {"names match without case", "Gamma 1.2", "F", 0, "13 set 1.2"},
        {"a real is read as a double, then stored as a float", "gamma 1.0000000596046447753906251", "X", 0,
         "13 set 3f800000"},
        {"not numeric", "gamma x", "", CONSOLE_E_BADPARAM, nullptr},
        {"missing second float", "shake 5", "", CONSOLE_E_PARAMCOUNT, nullptr},
        {"extra words are ignored", "shake 5 2 9", "FF", 0, "50 set 5 2"},
        {"DWR arrives as INT", "level 3", "I", 0, "83 set 3"},
        {"negative integer", "snow -20", "I", 0, "56 set -20"},
        {"leading integer of a real", "snow 7.9", "I", 0, "56 set 7"},
        {"integer then vector", "spawn 7 1 2.5 -3", "IV", 0, "100 set 7 (1,2.5,-3)"},
        {"vector short of a word", "spawn 7 1 2", "", CONSOLE_E_PARAMCOUNT, nullptr},
        {"vector word not numeric", "spawn 7 1 q 3", "", CONSOLE_E_BADPARAM, nullptr},
        {"text argument", "dump out.txt", "S", 0, "3 set out.txt"},
        {"no parameters, words ignored", "screenshot now", "", 0, "30 set"},
        {"unknown command", "nosuch 1", "", CONSOLE_E_NOCOMMAND, nullptr},
        {"empty line", "", "", plat::E_FAIL, nullptr},
        {"only blanks", "   ", "", plat::E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        LoadCommands(console, kCommands);
        RecordingHandler handler;
        handler.kinds = c.kinds;
        console.SetSink(&handler);
        // The event is checked only when Execute returns the expected result and a line was sent.
        EXPECT_EQ(console.Execute(c.line), c.result);
        if (c.event) {
            ASSERT_EQ(handler.events.size(), 1u);
            EXPECT_EQ(handler.events[0], c.event);
        } else {
            EXPECT_TRUE(handler.events.empty());
        }
    }
}

TEST(Console, TypedCommandRunsWithItsArguments) {
    CZPH_Console console;
    LoadCommands(console, kCommands);
    RecordingHandler handler;
    handler.kinds = "IV";
    console.SetSink(&handler);
    // Carriage return runs the line, echoes it to the output and empties the input.
    Type(console, "spawn 12 1 2 3\r");
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_EQ(handler.events[0], "100 set 12 (1,2,3)");
    EXPECT_EQ(Output(console), std::vector<std::string>{"spawn 12 1 2 3"});
    EXPECT_STREQ(console.InputLine(), "");
}

TEST(Console, TypedLinePrintsTheDispatcherResult) {
    struct Case { const char* what; const char* keys; bool sink; const char* printed; };
    const Case cases[] = {
        {"bad parameter", "gamma x\r", true, "->Invalid Parameter!"},
        {"missing parameter", "shake 5\r", true, "->Invalid no of Parameter!"},
        {"unknown command", "nosuch\r", true, "->No Such Command!"},
        {"no sink yet", "gamma\r", false, "->Cannot execute"},
        {"only blanks", "   \r", true, "->Unknown Error!"},
        {"sent", "gamma\r", true, "gamma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        LoadCommands(console, kCommands);
        RecordingHandler handler;
        if (c.sink) console.SetSink(&handler);
        Type(console, c.keys);
        EXPECT_EQ(LastOutput(console), c.printed);
    }
}

TEST(Console, ReadsOnlyWellFormedCommandLists) {
    std::string thousandAndOne;
    // One record more than the 1000 commands a list may hold.
    for (int i = 0; i < 1001; ++i) thousandAndOne += "C" + std::to_string(i) + " 1 0\r\n";
    struct Case { const char* what; std::string text; bool accepted; std::vector<std::string> listed; };
    const std::vector<Case> cases = {
        {"one record", "GAMMA 13 101 FLT", true, {"->GAMMA"}},
        {"sorted by name", "SWAY 61 101 FLT\r\nSNOW 56 1 INT\r\nSCREENSHOT 30 0\r\n", true,
         {"->SCREENSHOT", "->SNOW", "->SWAY"}},
        {"comments are skipped", "// commands\r\ngamma 13 101 FLT // gamma\r\n", true, {"->GAMMA"}},
        {"a name alone at the end", "gamma", true, {"->GAMMA"}},
        {"name and id at the end", "GAMMA 13", true, {"->GAMMA"}},
        {"count without its types at the end", "GAMMA 13 1", true, {"->GAMMA"}},
        {"long names are cut to 63", std::string(70, 'x') + " 1 0", true, {"->" + std::string(63, 'X')}},
        {"name followed only by blanks", "GAMMA ", false, {}},
        {"id followed only by blanks", "GAMMA 13 ", false, {}},
        {"a type word missing", "SHAKE 50 2 FLT\r\n", false, {}},
        {"unknown type word", "GAMMA 13 101 FLOAT", false, {}},
        {"more than three parameters", "A 1 4 INT INT INT INT", false, {}},
        {"more than three optional parameters", "A 1 104 INT INT INT INT", false, {}},
        {"more than 1000 commands", thousandAndOne, false, {}},
        {"empty file", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        RecordingHandler handler;
        console.SetSink(&handler);
        // A rejected list leaves no command behind, which the gamma check below confirms.
        EXPECT_EQ(console.ParseCommandList(c.text.data(), c.text.size()), c.accepted ? 0 : plat::E_FAIL);
        console.ListCommands();
        EXPECT_EQ(Output(console), c.listed);
        if (!c.accepted) {
            EXPECT_EQ(console.Execute("gamma"), CONSOLE_E_NOCOMMAND);
        }
    }
}

TEST(Console, LoadsTheCommandListThroughTheLocator) {
    WorkFolder folder;
    folder.Write("cmdlist.txt", datagen::CommandListText(kCommands));
    CZPH_FileLocator locator;
    CZPH_Console console;
    // The file was written as cmdlist.txt and is found when asked for as CmdList.txt.
    ASSERT_EQ(console.LoadCommandList("CmdList.txt", locator), 0);
    console.ListCommands();
    EXPECT_EQ(Output(console), (std::vector<std::string>{"->DUMP", "->GAMMA", "->LEVEL", "->SCREENSHOT", "->SHAKE",
                                                         "->SNOW", "->SPAWN", "->SWAY"}));
    // The failed load also drops the list that loaded before it.
    EXPECT_EQ(console.LoadCommandList("missing.txt", locator), plat::E_FAIL);
    EXPECT_EQ(console.Execute("gamma"), CONSOLE_E_NOCOMMAND);
}

TEST(Console, LoadingCommandsUnsetsTheSink) {
    CZPH_Console console;
    RecordingHandler handler;
    console.SetSink(&handler);
    // Loading a list clears the sink set earlier, so SetSink has to come after loading.
    LoadCommands(console, kCommands);
    EXPECT_EQ(console.Execute("gamma"), CONSOLE_E_NOSINK);
}

TEST(Console, TabCompletesFromTheFirstLetter) {
    const std::vector<ConsoleCommandEntry> commands = {
        {"SCREENSHOT", 30, 0, {}}, {"SNOW", 56, 1, {"INT"}}, {"SWAY", 61, 101, {"FLT"}}, {"GAMMA", 13, 101, {"FLT"}}};
    struct Case { const char* what; const char* keys; std::vector<std::string> afterEachTab; };
    const Case cases[] = {
        {"matches in reverse order, then round again", "s\t\t\t\t\t", {"SWAY", "SNOW", "SCREENSHOT", "SCREENSHOT", "SWAY"}},
        {"a longer prefix", "sn\t\t\t", {"SNOW", "SNOW", "SNOW"}},
        {"lower and upper case alike", "Sc\t", {"SCREENSHOT"}},
        {"no match leaves the input", "x\t", {"x"}},
        {"empty input", "\t", {""}},
        {"typing starts a new completion", "s\tx\t", {"SWAY", "SWAYx"}},
        {"backspace starts a new completion", "s\t\b\b\b\t", {"SWAY", "SWAY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        LoadCommands(console, commands);
        std::vector<std::string> seen;
        for (const char* k = c.keys; *k; ++k) {
            console.OnChar(*k, 1);
            // The input is recorded only after each tab, not after ordinary keys.
            if (*k == '\t') seen.push_back(console.InputLine());
        }
        EXPECT_EQ(seen, c.afterEachTab);
    }
}

TEST(Console, HistoryBrowsesEnteredLines) {
    std::vector<std::string> many;
    for (int i = 1; i <= 21; ++i) many.push_back("line" + std::to_string(i));
    struct Case { const char* what; std::vector<std::string> entered; std::string keys; std::vector<std::string> inputs; };
    const std::vector<Case> cases = {
        {"up from newest to oldest, then wraps", {"a", "b", "c"}, "UUUU", {"c", "b", "a", "c"}},
        {"down starts at the newest, then wraps to the oldest", {"a", "b", "c"}, "DDD", {"c", "a", "b"}},
        {"up then down", {"a", "b", "c"}, "UUD", {"c", "b", "c"}},
        {"empty history changes nothing", {}, "UD", {"", ""}},
        {"escape ends the browsing", {"a", "b", "c"}, "UUxU", {"c", "b", "c"}},
        {"the 21st line replaces the oldest", many, std::string(20, 'U') + "U",
         {"line21", "line20", "line19", "line18", "line17", "line16", "line15", "line14", "line13", "line12",
          "line11", "line10", "line9", "line8", "line7", "line6", "line5", "line4", "line3", "line2", "line21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        for (const std::string& line : c.entered) Type(console, line + "\r");
        std::vector<std::string> seen;
        for (char k : c.keys) {
            // U steps to an older line and D to a newer one; any other letter sends escape and
            // records nothing.
            if (k == 'U') console.HistoryOlder();
            else if (k == 'D') console.HistoryNewer();
            else { console.OnChar('\x1b', 1); continue; }
            seen.push_back(console.InputLine());
        }
        EXPECT_EQ(seen, c.inputs);
    }
}

TEST(Console, LinesFromScriptsStayOutOfTheHistory) {
    WorkFolder folder;
    folder.Write("run.txt", "x\r\n");
    CZPH_Console console;
    // The script's line runs with no commands loaded; it must still not be added to the history.
    EXPECT_EQ(console.ExecFile("run.txt"), 0);
    console.HistoryOlder();
    EXPECT_STREQ(console.InputLine(), "");
}

TEST(Console, InputLineHoldsAtMost255Characters) {
    CZPH_Console console;
    // Of 300 typed characters, only the first 255 are kept.
    Type(console, std::string(300, 'a'));
    EXPECT_EQ(std::string(console.InputLine()), std::string(255, 'a'));
    Type(console, "|~\x7f");                    // not accepted
    EXPECT_EQ(std::string(console.InputLine()).size(), 255u);
}

TEST(Console, OutputKeepsTheLast1000Lines) {
    CZPH_Console console;
    // 1001 lines push out the first one.
    for (int i = 1; i <= 1001; ++i) console.Printf("line %d", i);
    ASSERT_EQ(console.OutputCount(), 1000u);
    EXPECT_STREQ(console.OutputLine(0), "line 2");
    EXPECT_STREQ(console.OutputLine(999), "line 1001");
}

TEST(Console, PrintedTextIsCleanedAndCut) {
    const std::string longText(2000, 'y');
    struct Case { const char* what; std::string printed; std::string shown; };
    const std::vector<Case> cases = {
        {"tab, line feed and carriage return become blanks", "a\tb\nc\r", "a b c "},
        {"300 characters keep their first 255", std::string(300, 'z'), std::string(255, 'z')},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Console console;
        console.Print(c.printed.c_str());
        EXPECT_EQ(LastOutput(console), c.shown);
    }
    CZPH_Console console;
    console.Printf("%d-%s", 5, longText.c_str());
    // Printf formats first and then cuts to 255 characters: "5-" plus 253 y.
    EXPECT_EQ(LastOutput(console), "5-" + std::string(253, 'y'));
}

TEST(Console, ClearKeepsTheHistoryIntact) {
    CZPH_Console console;
    Type(console, "first\rsecond\r");
    for (int i = 0; i < 1000; ++i) console.Printf("before %d", i);
    // Clear empties only the output, not the history.
    console.Clear();
    EXPECT_EQ(console.OutputCount(), 0u);
    // Every output line is reused after the clear; the history must not change with them.
    for (int i = 0; i < 1000; ++i) console.Printf("after %d", i);
    Type(console, "third\r");
    EXPECT_EQ(console.OutputCount(), 1000u);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        console.HistoryOlder();
        seen.push_back(console.InputLine());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"third", "second", "first", "third"}));
}

TEST(Console, RunsScriptsLineByLine) {
    WorkFolder folder;
    // Empty lines are skipped silently, while a line of blanks is echoed and fails. The last line
    // runs without a line break, and a lone line feed also ends a line.
    folder.Write("run.txt", "gamma 1.5\r\n\r\n   \r\nshake 5\nscreenshot");
    // The clock is never advanced during the run, so the time taken prints as 0 ms.
    plat::DrivenClock clock(1000);
    CZPH_Console console;
    LoadCommands(console, kCommands);
    RecordingHandler handler;
    handler.kinds = "F";
    console.SetSink(&handler);
    EXPECT_EQ(console.ExecFile("RUN.TXT"), 0);
    // Screenshot takes no parameter, but the handler's "F" reads its empty first argument as 0.
    EXPECT_EQ(handler.events, (std::vector<std::string>{"13 set 1.5", "30 set 0"}));
    EXPECT_EQ(Output(console), (std::vector<std::string>{"->Running 'RUN.TXT'...", "gamma 1.5", "   ",
                                                         "->Unknown Error!", "shake 5", "->Invalid no of Parameter!",
                                                         "screenshot", "->Time Taken '0'ms..."}));
}

TEST(Console, ScriptAndDumpNamesArePlainNamesInTheWorkingFolder) {
    // Refused names: a parent path, a subfolder with either slash, an absolute path, a drive
    // prefix, ".." and the empty name. ExecFile and Dump both refuse each one.
    const char* refused[] = {"../run.txt", "sub/run.txt", "sub\\run.txt", "/tmp/run.txt", "c:run.txt", "..", ""};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        WorkFolder folder;
        folder.Write("sub/run.txt", "gamma\r\n");
        CZPH_Console console;
        EXPECT_EQ(console.ExecFile(name), plat::E_FAIL);
        // The run message is printed before the name is refused.
        EXPECT_EQ(Output(console), (std::vector<std::string>{std::string("->Running '") + name + "'...", "->Failed to load!"}));
        EXPECT_EQ(console.Dump(name), plat::E_FAIL);
    }
    WorkFolder folder;
    CZPH_Console console;
    EXPECT_EQ(console.ExecFile("missing.txt"), plat::E_FAIL);
    EXPECT_EQ(LastOutput(console), "->Failed to load!");
}

TEST(Console, DumpWritesTheOutputOldestFirst) {
    WorkFolder folder;
    CZPH_Console console;
    console.Print("first");
    console.Print("second");
    ASSERT_EQ(console.Dump("out.txt"), 0);
    // Lines are written oldest first, each followed by a carriage return and line feed.
    EXPECT_EQ(folder.Read("out.txt"), "first\r\nsecond\r\n");
}

} // namespace
