#pragma once
#include "Engine/core/EngineEvent.h"
#include "platform/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;

// One command of "cmdlist.txt": the typed name, the engine event it sends and the words it takes.
struct CZPH_ConsoleCommand {
    uint32_t hash = 0;                 // upper-cased first character: the command's bucket
    char name[64] = {};                // upper-cased, at most 63 characters
    uint32_t eventType = 0;
    uint32_t paramCount = 0;           // 0 to 3; 101 to 103 for 1 to 3 optional parameters
    uint32_t paramTypes[3] = {};       // CZPH_ConsoleParam values; 0 beyond the count
};

// Parameter kinds of a command, by their values in the type table.
enum CZPH_ConsoleParam : uint32_t {
    CONSOLE_PARAM_NON = 0,             // nothing, no word consumed
    CONSOLE_PARAM_VEC = 1,             // three numbers, passed as a pointer to three floats
    CONSOLE_PARAM_INT = 2,             // "INT" and "DWR"
    CONSOLE_PARAM_FLT = 4,             // passed as a float's bits
    CONSOLE_PARAM_STR = 5,             // one word, passed as a pointer to its text
};

// Results of CZPH_Console::Execute besides 0 and E_FAIL (a line without a word).
inline constexpr plat::HRESULT CONSOLE_E_PARAMCOUNT = static_cast<plat::HRESULT>(0x80000001u);
inline constexpr plat::HRESULT CONSOLE_E_NOCOMMAND = static_cast<plat::HRESULT>(0x80000002u);
inline constexpr plat::HRESULT CONSOLE_E_NOSINK = static_cast<plat::HRESULT>(0x80000003u);
inline constexpr plat::HRESULT CONSOLE_E_BADPARAM = static_cast<plat::HRESULT>(0x80000004u);

// The engine console: typed lines become engine events handed to the sink; everything printed by engine
// and game is kept as the last 1000 output lines. Output and history lines come from one fixed block of
// line buffers, so printing never allocates.
class CZPH_Console {
public:
    static constexpr size_t kLineSize = 256;          // a line holds at most 255 characters
    static constexpr size_t kLineCount = 1020;
    static constexpr size_t kMaxOutput = 1000;
    static constexpr size_t kMaxHistory = 20;
    static constexpr size_t kMaxCommands = 1000;

    CZPH_Console();
    virtual ~CZPH_Console();
    CZPH_Console(const CZPH_Console&) = delete;
    CZPH_Console& operator=(const CZPH_Console&) = delete;

    // 0, or E_FAIL when the file cannot be loaded or is malformed; either way the sink is unset and a
    // failed load leaves no command.
    plat::HRESULT LoadCommandList(const char* fileName, CZPH_FileLocator& locator);
    plat::HRESULT ParseCommandList(const char* data, size_t size);
    void SetSink(CZPH_EventHandler* sink) { m_sink = sink; }

    plat::HRESULT Execute(const char* line);
    void OnChar(char c, int32_t addToHistory);
    void HistoryOlder();
    void HistoryNewer();

    int32_t Print(const char* text);
    int32_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Script and dump files are plain names in the working folder; a name with a folder or ".." is
    // refused like a missing file.
    plat::HRESULT ExecFile(const char* fileName);
    plat::HRESULT Dump(const char* fileName);
    void ListCommands();
    // Empties the output. The input history is kept: its lines are not output lines.
    void Clear();

    // What the console view draws: output lines oldest first, and the input line.
    size_t OutputCount() const { return m_outputCount; }
    const char* OutputLine(size_t i) const;
    const char* InputLine() const { return m_input.data(); }

protected:
    // Called after every change of the output or the input, with 1: the view shows the newest lines.
    virtual int32_t Refresh(int32_t resetScroll);

private:
    using Line = std::array<char, kLineSize>;

    const CZPH_ConsoleCommand* FindCommand(const char* name) const;
    void ClearCommands();
    uint16_t TakeFreeLine();
    void AppendOutput(const char* text);
    void PushHistory(const char* text);
    void SetInput(const char* text);
    void ClearCompletion();
    void Complete();
    void CopyHistoryToInput();
    void SubmitInput(bool addToHistory);
    void PrintResult(plat::HRESULT result);

    std::vector<CZPH_ConsoleCommand> m_commands;       // sorted by name
    std::array<int32_t, 256> m_bucketHead{};           // first command of each bucket, -1 when empty
    std::vector<int32_t> m_bucketNext;                 // next command in the same bucket
    CZPH_EventHandler* m_sink = nullptr;

    std::vector<Line> m_lines;                         // the fixed block of output and history lines
    std::vector<uint16_t> m_free;
    std::array<uint16_t, kMaxOutput> m_output{};       // ring of line numbers, oldest at m_outputHead
    size_t m_outputHead = 0;
    size_t m_outputCount = 0;
    std::array<uint16_t, kMaxHistory> m_history{};     // newest first
    size_t m_historyCount = 0;

    Line m_completionPrefix{};
    Line m_input{};
    int32_t m_historyCursor = -1;
    size_t m_inputLength = 0;
    int32_t m_completionIndex = -1;

    // Where the arguments of the event being sent point to; valid only during the call to the sink.
    float m_vectors[3][3] = {};
    char m_texts[3][kLineSize] = {};
};
