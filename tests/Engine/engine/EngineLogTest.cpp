/*
 * Checks CZPH_EngineLog. After Start it writes each formatted line behind "->" both to
 * ZPHEngineLog.txt and to a CZPH_Console. An earlier file's content is dropped, long messages are
 * cut at the buffer, and the console still gets lines when the file cannot be made.
 */
#include "Engine/core/Console.h"
#include "Engine/engine/EngineLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string LastLine(const CZPH_Console& console) {
    // Empty string when the console holds no line.
    return console.OutputCount() ? console.OutputLine(console.OutputCount() - 1) : "";
}

} // namespace

TEST(EngineLog, WritesEachLineAfterTheArrowToFileAndConsole) {
    WorkFolder folder;
    folder.Write(CZPH_EngineLog::kFileName, "an earlier run\n");
    CZPH_Console console;
    CZPH_EngineLog log(&console);
    log.Start();
    log.WriteLine("Loading scene file (%s)\n", "town.scn");
    log.WriteLine("\tRenderer Initialization time = %f seconds \n", 0.5);
    // A message passed as an argument is not formatted again, so its % signs stay as written.
    log.WriteLine("%s", "100% done, no format read twice: %s %n\n");
    EXPECT_EQ(folder.Read("ZPHEngineLog.txt"),
              "->Loading scene file (town.scn)\n->\tRenderer Initialization time = 0.500000 seconds \n"
              "->100% done, no format read twice: %s %n\n");
    ASSERT_EQ(console.OutputCount(), 3u);
    // On the console the trailing newline shows as a space.
    EXPECT_STREQ(console.OutputLine(0), "->Loading scene file (town.scn) ");
}

TEST(EngineLog, CutsALongMessageAtTheBufferAndReachesTheConsoleWithoutAFile) {
    const std::string longText(1100, 'x');
    {
        WorkFolder folder;
        CZPH_Console console;
        CZPH_EngineLog log(&console);
        log.Start();
        log.WriteLine("%s", longText.c_str());
        // The 1100 characters are cut: the file gets 2 + 1021 = 1023 characters, and the console
        // gets kLineSize - 3 after the arrow.
        EXPECT_EQ(folder.Read("ZPHEngineLog.txt"), "->" + std::string(1021, 'x'));
        EXPECT_EQ(LastLine(console), "->" + std::string(CZPH_Console::kLineSize - 3, 'x'));
    }
    {
        WorkFolder folder;
        folder.MakeFolder("ZPHEngineLog.txt");                 // a folder in its place: the file cannot be made
        CZPH_Console console;
        CZPH_EngineLog log(&console);
        log.Start();
        // A folder bearing the log's name blocks the file, and WritesToFile reports false.
        EXPECT_FALSE(log.WritesToFile());
        log.WriteLine("Engine Destructor Completed!\n");
        EXPECT_EQ(LastLine(console), "->Engine Destructor Completed! ");
    }
}
