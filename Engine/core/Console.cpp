/*
 * Loads a table of console commands from a word list, chained into buckets by first letter, and
 * turns typed lines into engine events for the sink. Keystrokes arrive through OnChar, which edits
 * the input, cycles Tab completions and, on Enter, echoes the line, records it in history and runs
 * it through Execute, printing a text for a failed result. Output lines sit in a ring of 1000 and
 * history in a newest-first list of 20. Both take their buffers from one pool of 1020 lines,
 * tracked as a stack of free line numbers that Clear refills.
 */
#include "Engine/core/Console.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

struct ParamTypeName {
    uint32_t value;
    const char* name;
};

// "DWR" maps to the same integer kind as "INT", and type words match regardless of case.
constexpr ParamTypeName kParamTypes[] = {
    {CONSOLE_PARAM_NON, "NON"}, {CONSOLE_PARAM_VEC, "VEC"}, {CONSOLE_PARAM_INT, "INT"},
    {CONSOLE_PARAM_INT, "DWR"}, {CONSOLE_PARAM_FLT, "FLT"}, {CONSOLE_PARAM_STR, "STR"},
};

bool FindParamType(const char* word, uint32_t& value) {
    for (const auto& t : kParamTypes) {
        if (CompareNoCase(word, t.name) == 0) {
            value = t.value;
            return true;
        }
    }
    return false;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the first prefixLength characters are compared, case-insensitively. A name shorter than the
// prefix fails at its terminator.
bool StartsWithNoCase(const char* name, const char* prefix, size_t prefixLength) {
    for (size_t i = 0; i < prefixLength; ++i) {
        if (name[i] == '\0' || Upper(name[i]) != Upper(prefix[i])) return false;
    }
    return true;
}

// The bucket of a name: its first character, upper-cased.
uint32_t CommandHash(const char* name) {
    // A null name gets a hash that no stored command can carry, since stored hashes are at most
    // 255.
    if (name == nullptr) return 0xFFFFFFFFu;
    return static_cast<uint8_t>(Upper(name[0]));
}

// A file the console writes or runs is a plain name in the working folder.
bool IsPlainFileName(const char* name) {
    // Separators of both folder styles and the drive colon are refused, as are "." and "..", so
    // only a bare name reaches the file open.
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

void CopyCut(char* out, size_t outSize, const char* text) {
    // Copies at most outSize - 1 characters and always terminates.
    const size_t n = strnlen(text, outSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

CZPH_Console::CZPH_Console() : m_lines(kLineCount) {
    m_bucketHead.fill(-1);
    m_free.reserve(kLineCount);
    for (size_t i = kLineCount; i > 0; --i) m_free.push_back(static_cast<uint16_t>(i - 1));
}

CZPH_Console::~CZPH_Console() = default;

int32_t CZPH_Console::Refresh(int32_t) { return 0; }

void CZPH_Console::ClearCommands() {
    m_commands.clear();
    m_bucketNext.clear();
    m_bucketHead.fill(-1);
    m_sink = nullptr;
}

HRESULT CZPH_Console::LoadCommandList(const char* fileName, CZPH_FileLocator& locator) {
    ClearCommands();
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (plat::FAILED(locator.LoadFile(fileName, data, size, 0))) return E_FAIL;
    const HRESULT hr = ParseCommandList(reinterpret_cast<const char*>(data), size);
    // The locator's buffer is released whether or not parsing succeeded.
    locator.ReleaseBuffer(data);
    return hr;
}

// Each record is a name, an event type, a parameter count, then one type word per parameter;
// "SPEED 12 101 FLT" gives one optional float. A record may end early only at the end of the data.
// An unreadable word, an unknown type, a bad count or more than kMaxCommands records give E_FAIL
// and leave the table empty, because m_commands is set only at the end. Non-numeric event types
// and counts read as 0.
HRESULT CZPH_Console::ParseCommandList(const char* data, size_t size) {
    ClearCommands();
    std::vector<CZPH_ConsoleCommand> read;
    CZPH_TextWords words(data, size);
    char word[kTokenBufferSize];
    while (words.Next(word)) {
        if (read.size() == kMaxCommands) return E_FAIL;
        CZPH_ConsoleCommand cmd;
        CopyCut(cmd.name, sizeof(cmd.name), word);
        // All 64 bytes are upper-cased, and zero bytes past the name stay zero.
        for (char& c : cmd.name) c = Upper(c);
        read.push_back(cmd);
        CZPH_ConsoleCommand& rec = read.back();
        if (words.AtEnd()) break;
        if (!words.Next(word)) return E_FAIL;
        rec.eventType = IsNumeric(word) ? static_cast<uint32_t>(LeadingInt(word)) : 0;
        if (words.AtEnd()) break;
        if (!words.Next(word)) return E_FAIL;
        rec.paramCount = IsNumeric(word) ? static_cast<uint32_t>(LeadingInt(word)) : 0;
        // The table holds three parameter slots; a larger count cannot be stored.
        if ((rec.paramCount > 3 && rec.paramCount <= 100) || rec.paramCount > 103) return E_FAIL;
        // Counts 101 to 103 take as many type words as 1 to 3. Only Execute treats them
        // differently.
        const uint32_t types = rec.paramCount > 100 ? rec.paramCount - 100 : rec.paramCount;
        bool ended = words.AtEnd();
        for (uint32_t i = 0; i < types && !ended; ++i) {
            if (!words.Next(word) || !FindParamType(word, rec.paramTypes[i])) return E_FAIL;
            ended = words.AtEnd();
        }
        if (ended) break;
    }

    // The sort is stable, so duplicate names keep their file order. Each bucket is built by
    // pushing at its head, so its chain lists names in reverse order, and FindCommand returns the
    // duplicate read last.
    std::stable_sort(read.begin(), read.end(), [](const CZPH_ConsoleCommand& a, const CZPH_ConsoleCommand& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    m_commands = std::move(read);
    m_bucketNext.assign(m_commands.size(), -1);
    for (size_t i = 0; i < m_commands.size(); ++i) {
        CZPH_ConsoleCommand& cmd = m_commands[i];
        cmd.hash = CommandHash(cmd.name);
        const uint32_t bucket = cmd.hash & 255;
        m_bucketNext[i] = m_bucketHead[bucket];
        m_bucketHead[bucket] = static_cast<int32_t>(i);
    }
    return 0;
}

const CZPH_ConsoleCommand* CZPH_Console::FindCommand(const char* name) const {
    const uint32_t hash = CommandHash(name);
    // Only the bucket of the first letter is walked. The hash test filters before the full
    // case-insensitive comparison.
    for (int32_t i = m_bucketHead[hash & 255]; i >= 0; i = m_bucketNext[i]) {
        const CZPH_ConsoleCommand& cmd = m_commands[i];
        if (cmd.hash == hash && CompareNoCase(cmd.name, name) == 0) return &cmd;
    }
    return nullptr;
}

// Words beyond those the parameter types consume are ignored.
HRESULT CZPH_Console::Execute(const char* line) {
    CZPH_TextWords words(line, line ? std::strlen(line) : 0);
    char word[kTokenBufferSize];
    if (!words.Next(word)) return E_FAIL;
    const CZPH_ConsoleCommand* cmd = FindCommand(word);
    if (cmd == nullptr) return CONSOLE_E_NOCOMMAND;
    if (m_sink == nullptr) return CONSOLE_E_NOSINK;

    CZPH_EngineEvent event;
    event.type = cmd->eventType;
    event.sender = CZPH_EventSender::Console;
    if (cmd->paramCount > 100) {
        // The copy peeks ahead without consuming a word. With no further word, an
        // optional-parameter command is sent in query mode with its arguments left empty.
        // Otherwise its parameters are read like required ones.
        CZPH_TextWords rest = words;
        if (!rest.Next(word)) {
            m_sink->OnEvent(&event, kEventModeQuery, nullptr);
            return 0;
        }
    }

    // A NON slot reads no word and leaves its argument untouched. A VEC needs three numeric words,
    // such as "1 2.5 -3". A missing word gives CONSOLE_E_PARAMCOUNT and a non-numeric one
    // CONSOLE_E_BADPARAM; on either error nothing is sent.
    CZPH_EventArg* args[3] = {&event.arg1, &event.arg2, &event.arg3};
    for (int slot = 0; slot < 3; ++slot) {
        switch (cmd->paramTypes[slot]) {
        case CONSOLE_PARAM_VEC:
            for (int k = 0; k < 3; ++k) {
                if (!words.Next(word) || word[0] == '\0') return CONSOLE_E_PARAMCOUNT;
                if (!IsNumeric(word)) return CONSOLE_E_BADPARAM;
                m_vectors[slot][k] = LeadingFloat(word);
            }
            *args[slot] = CZPH_EventArg::FromPtr(m_vectors[slot]);
            break;
        case CONSOLE_PARAM_INT:
            if (!words.Next(word)) return CONSOLE_E_PARAMCOUNT;
            if (!IsNumeric(word)) return CONSOLE_E_BADPARAM;
            *args[slot] = CZPH_EventArg::FromI32(LeadingInt(word));
            break;
        case CONSOLE_PARAM_FLT:
            if (!words.Next(word)) return CONSOLE_E_PARAMCOUNT;
            if (!IsNumeric(word)) return CONSOLE_E_BADPARAM;
            *args[slot] = CZPH_EventArg::FromFloat(LeadingFloat(word));
            break;
        case CONSOLE_PARAM_STR:
            if (!words.Next(word)) return CONSOLE_E_PARAMCOUNT;
            // A longer word is cut to kLineSize - 1 characters.
            CopyCut(m_texts[slot], kLineSize, word);
            *args[slot] = CZPH_EventArg::FromPtr(m_texts[slot]);
            break;
        default:
            break;
        }
    }
    m_sink->OnEvent(&event, kEventModeSet, nullptr);
    return 0;
}

uint16_t CZPH_Console::TakeFreeLine() {
    // Output and history together never hold more than kMaxOutput + kMaxHistory = kLineCount lines.
    const uint16_t line = m_free.back();
    m_free.pop_back();
    return line;
}

void CZPH_Console::AppendOutput(const char* text) {
    uint16_t line;
    // When the ring is full, the oldest line's buffer takes the new text and the head moves on.
    // With head 7 and 1000 lines, ring position 7 becomes the newest and head becomes 8.
    if (m_outputCount < kMaxOutput) {
        line = TakeFreeLine();
        m_output[(m_outputHead + m_outputCount) % kMaxOutput] = line;
        ++m_outputCount;
    } else {
        line = m_output[m_outputHead];
        m_outputHead = (m_outputHead + 1) % kMaxOutput;
    }
    Line& out = m_lines[line];
    out.fill('\0');
    CopyCut(out.data(), kLineSize, text);
    // Embedded line breaks and tabs become spaces, so one printed text stays one output line.
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
}

const char* CZPH_Console::OutputLine(size_t i) const {
    // Index 0 is the oldest line. An index past the count gives an empty string.
    if (i >= m_outputCount) return "";
    return m_lines[m_output[(m_outputHead + i) % kMaxOutput]].data();
}

void CZPH_Console::PushHistory(const char* text) {
    uint16_t line;
    // When the list is full, the buffer of the oldest entry, in the last slot, is reused. The
    // shift moves slots 0..count-2 down one place, so with 20 entries the old slot 19 line is
    // refilled as slot 0.
    if (m_historyCount < kMaxHistory) {
        line = TakeFreeLine();
        ++m_historyCount;
    } else {
        line = m_history[kMaxHistory - 1];
    }
    std::copy_backward(m_history.begin(), m_history.begin() + (m_historyCount - 1), m_history.begin() + m_historyCount);
    m_history[0] = line;
    m_lines[line].fill('\0');
    CopyCut(m_lines[line].data(), kLineSize, text);
}

int32_t CZPH_Console::Print(const char* text) {
    AppendOutput(text ? text : "");
    return Refresh(1);
}

int32_t CZPH_Console::Printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Formatted text is cut to 1023 characters here and to 255 when stored.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return Print(buffer);
}

void CZPH_Console::SetInput(const char* text) {
    m_input.fill('\0');
    CopyCut(m_input.data(), kLineSize, text);
    m_inputLength = std::strlen(m_input.data());
}

void CZPH_Console::ClearCompletion() {
    m_completionPrefix.fill('\0');
    m_completionIndex = -1;
}

void CZPH_Console::PrintResult(HRESULT result) {
    switch (result) {
    case 0: break;
    case CONSOLE_E_PARAMCOUNT: Print("->Invalid no of Parameter!"); break;
    case CONSOLE_E_NOCOMMAND: Print("->No Such Command!"); break;
    case CONSOLE_E_NOSINK: Print("->Cannot execute"); break;
    case CONSOLE_E_BADPARAM: Print("->Invalid Parameter!"); break;
    default: Print("->Unknown Error!"); break;
    }
}

void CZPH_Console::SubmitInput(bool addToHistory) {
    ClearCompletion();
    // The echo precedes anything the event prints. Resetting the cursor makes the next history key
    // start from the newest entry.
    AppendOutput(m_input.data());
    if (addToHistory) PushHistory(m_input.data());
    m_historyCursor = -1;
    // The event may print or clear the console; the line runs from a copy of its own.
    Line line = m_input;
    PrintResult(Execute(line.data()));
    SetInput("");
    Refresh(1);
}

void CZPH_Console::OnChar(char ch, int32_t addToHistory) {
    // Going through a signed byte makes bytes 128 and above negative, so they are ignored.
    // Printable characters are accepted only up to 123.
    const int c = static_cast<int8_t>(ch);
    m_historyCursor = -1;
    if (c >= 32 && c <= 123) {
        ClearCompletion();
        // At 255 characters, further characters are discarded, but the view still refreshes.
        if (m_inputLength < kLineSize - 1) {
            m_input[m_inputLength++] = static_cast<char>(c);
            m_input[m_inputLength] = '\0';
        }
        Refresh(1);
    } else if (c == 8) {
        ClearCompletion();
        if (m_inputLength > 0) m_input[--m_inputLength] = '\0';
        Refresh(1);
    } else if (c == 9) {
        Complete();
    } else if (c == 13) {
        // Enter on an empty line does nothing, not even an echo.
        if (m_inputLength > 0) SubmitInput(addToHistory != 0);
    } else if (c == 27) {
        ClearCompletion();
        SetInput("");
        Refresh(1);
    }
}

// Each Tab takes the next command starting with the prefix saved at the first Tab, so the replaced
// input does not narrow the search. m_completionIndex counts matches already shown. After the last
// match the index returns to 0 with the input unchanged, and the next Tab starts over. Typing,
// backspace and Escape reset the cycle.
void CZPH_Console::Complete() {
    if (m_completionIndex == -1) {
        m_completionIndex = 0;
        m_completionPrefix = m_input;
    }
    const char* prefix = m_completionPrefix.data();
    const size_t prefixLength = std::strlen(prefix);
    // An empty prefix completes nothing.
    if (prefixLength == 0) return;
    int32_t count = 0;
    // The first letter fixes the bucket, so later buckets hold no matches.
    for (uint32_t bucket = CommandHash(prefix) & 255; bucket < 256; ++bucket) {
        for (int32_t i = m_bucketHead[bucket]; i >= 0; i = m_bucketNext[i]) {
            const CZPH_ConsoleCommand& cmd = m_commands[i];
            if (!StartsWithNoCase(cmd.name, prefix, prefixLength)) continue;
            if (count++ == m_completionIndex) {
                SetInput(cmd.name);
                m_completionIndex = count;
                Refresh(1);
                return;
            }
        }
    }
    m_completionIndex = 0;
}

void CZPH_Console::CopyHistoryToInput() {
    SetInput(m_lines[m_history[static_cast<size_t>(m_historyCursor)]].data());
    Refresh(1);
}

// Steps from newest toward oldest and wraps. With 3 entries the cursor goes -1, 0, 1, 2, 0.
void CZPH_Console::HistoryOlder() {
    if (m_historyCount == 0) return;
    if (m_historyCursor == -1 || m_historyCursor + 1 >= static_cast<int32_t>(m_historyCount)) m_historyCursor = 0;
    else ++m_historyCursor;
    CopyHistoryToInput();
}

// The first press also shows the newest entry. Later presses step toward newer and wrap from the
// newest to the oldest, for example 0 to 2 with 3 entries.
void CZPH_Console::HistoryNewer() {
    if (m_historyCount == 0) return;
    if (m_historyCursor == -1) m_historyCursor = 0;
    else if (--m_historyCursor < 0) m_historyCursor = static_cast<int32_t>(m_historyCount) - 1;
    CopyHistoryToInput();
}

// Runs each non-empty line as if typed and submitted, without adding it to history, and prints the
// elapsed ticks. A refused or missing file prints an error and returns E_FAIL. Errors on single
// lines are printed but do not stop the run.
HRESULT CZPH_Console::ExecFile(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    Printf("->Running '%s'...", name.c_str());
    FILE* file = IsPlainFileName(name.c_str()) ? plat::OpenFile(name.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        Print("->Failed to load!");
        return E_FAIL;
    }
    const uint32_t start = plat::GetTickCount();
    char text[1024];
    while (std::fgets(text, sizeof(text), file) != nullptr) {
        size_t n = std::strlen(text);
        // Scripts are text files: a CR LF line end counts as one line feed.
        if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') {
            n -= 2;
            text[n] = '\0';
        } else if (n > 0 && text[n - 1] == '\n') {
            text[--n] = '\0';
        }
        for (size_t i = 0; i < n; ++i) {
            if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r') text[i] = ' ';
        }
        // Submitting an empty line would echo a blank and print "Unknown Error!", since Execute
        // returns E_FAIL for it.
        if (n == 0) continue;
        SetInput(text);
        SubmitInput(false);
    }
    std::fclose(file);
    Printf("->Time Taken '%u'ms...", plat::GetTickCount() - start);
    return 0;
}

void CZPH_Console::ListCommands() {
    for (const CZPH_ConsoleCommand& cmd : m_commands) Printf("->%s", cmd.name);
    Refresh(1);
}

// Writes output oldest first. A failed write or close makes the result E_FAIL, but later lines are
// still attempted.
HRESULT CZPH_Console::Dump(const char* fileName) {
    if (!IsPlainFileName(fileName)) return E_FAIL;
    FILE* file = plat::OpenFile(fileName, "wb");
    if (file == nullptr) return E_FAIL;
    bool ok = true;
    // The dump is a text file with CR LF line ends.
    for (size_t i = 0; i < m_outputCount; ++i) ok = std::fprintf(file, "%s\r\n", OutputLine(i)) >= 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : E_FAIL;
}

void CZPH_Console::Clear() {
    // Each output buffer goes back to the free stack for reuse. History keeps its own lines.
    for (size_t i = 0; i < m_outputCount; ++i) {
        const uint16_t line = m_output[(m_outputHead + i) % kMaxOutput];
        m_lines[line].fill('\0');
        m_free.push_back(line);
    }
    m_outputHead = 0;
    m_outputCount = 0;
    SetInput("");
    Refresh(1);
}
