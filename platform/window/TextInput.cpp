#include "platform/window/TextInput.h"
#include "platform/window/WindowObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// SDL reports a whole batch of editing and committed text before the first of its messages is handled,
// so the strings the window procedure reads are those of the composition message it was last given, not
// SDL's latest: two syllables committed in one batch are read one after the other.
struct Composition {
    bool composing = false;
    bool endPending = false;        // SDL emptied the editing text; committed text may still follow
    HWND window = nullptr;
    std::u16string text;            // as of the last composition message taken from the queue
    int cursor = 0;                 // in UTF-16 units
    std::u16string result;          // the last committed text taken from the queue, until the next
};

Composition& C()
{
    static Composition composition;
    return composition;
}

// SDL counts the cursor in characters; the composition string counts UTF-16 units.
int UnitsBefore(const std::u16string& text, int characters)
{
    int units = 0;
    for (int c = 0; c < characters && units < static_cast<int>(text.size()); ++c)
        units += (text[units] >= 0xD800 && text[units] < 0xDC00) ? 2 : 1;
    return std::min(units, static_cast<int>(text.size()));
}

void EndComposition(WPARAM lastUnit, LPARAM changed, const std::u16string& result)
{
    Composition& c = C();
    detail::QueueComposition(c.window, lastUnit, changed, result, 0);
    detail::QueueInput(c.window, WM_IME_ENDCOMPOSITION, 0, 0);
    c.composing = false;
    c.endPending = false;
}

struct Language {
    const char* prefix;
    WORD langId;
};

// Locale names of the environment to language ids; the longest prefix is listed first.
constexpr Language kLanguages[] = {
    {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh", 0x0804},
    {"ja", 0x0411},    {"ko", 0x0412},    {"ru", 0x0419},    {"uk", 0x0422},    {"bg", 0x0402},
    {"be", 0x0423},    {"pl", 0x0415},    {"cs", 0x0405},    {"hu", 0x040E},    {"sk", 0x041B},
    {"ro", 0x0418},    {"hr", 0x041A},    {"sl", 0x0424},    {"el", 0x0408},    {"tr", 0x041F},
    {"he", 0x040D},    {"ar", 0x0401},    {"th", 0x041E},    {"vi", 0x042A},    {"lt", 0x0427},
    {"lv", 0x0426},    {"et", 0x0425},    {"de", 0x0407},    {"fr", 0x040C},    {"es", 0x0C0A},
    {"it", 0x0410},    {"pt_BR", 0x0416}, {"pt", 0x0816},    {"nl", 0x0413},    {"sv", 0x041D},
    {"da", 0x0406},    {"nb", 0x0414},    {"no", 0x0414},    {"fi", 0x040B},    {"en_GB", 0x0809},
};

WORD LanguageOfEnvironment()
{
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(var);
        if (name != nullptr && *name != '\0')
            break;
    }
    if (name == nullptr)
        return 0x0409;
    for (const Language& l : kLanguages)
        if (std::strncmp(name, l.prefix, std::strlen(l.prefix)) == 0)
            return l.langId;
    return 0x0409;
}

UINT CodePageOf(WORD langId)
{
    switch (langId & 0x3FF) {
    case 0x04: return (langId == 0x0804 || langId == 0x1004) ? 936 : 950;
    case 0x11: return 932;
    case 0x12: return 949;
    case 0x19: case 0x22: case 0x02: case 0x23: return 1251;
    case 0x15: case 0x05: case 0x0E: case 0x1B: case 0x18: case 0x1A: case 0x24: return 1250;
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: return 1256;
    case 0x25: case 0x26: case 0x27: return 1257;
    case 0x2A: return 1258;
    case 0x1E: return 874;
    default: return 1252;
    }
}

} // namespace

namespace detail {

void OnTextEditing(HWND window, const char* text, int cursor)
{
    Composition& c = C();
    std::u16string editing = Utf8ToUtf16(text);
    if (editing.empty()) {
        if (c.composing)
            c.endPending = true;
        return;
    }
    if (!c.composing) {
        c.composing = true;
        c.window = window;
        QueueInput(window, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    c.endPending = false;
    QueueComposition(c.window, editing[0], static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS), editing,
                     UnitsBefore(editing, cursor));
}

bool OnCommittedText(HWND, const std::u16string& text)
{
    Composition& c = C();
    if (!c.composing)
        return false;
    EndComposition(text.back(), static_cast<LPARAM>(GCS_RESULTSTR), text);
    return true;
}

void EndOpenComposition()
{
    if (C().composing && C().endPending)
        EndComposition(0, 0, {});
}

void NoteCompositionRetrieved(LPARAM changed, const std::u16string& text, int cursor)
{
    Composition& c = C();
    if ((static_cast<DWORD>(changed) & GCS_COMPSTR) != 0) {
        c.text = text;
        c.cursor = cursor;
        return;
    }
    // A result or a cancellation ends the composition: nothing is being composed any more.
    c.text.clear();
    c.cursor = 0;
    if ((static_cast<DWORD>(changed) & GCS_RESULTSTR) != 0)
        c.result = text;
}

} // namespace detail

HIMC ImmGetContext(HWND window)
{
    return detail::LiveWindow(window) != nullptr ? reinterpret_cast<HIMC>(window) : 0;
}

BOOL ImmReleaseContext(HWND window, HIMC context)
{
    return context != 0 && ImmGetContext(window) == context ? TRUE : FALSE;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes)
{
    if (context == 0)
        return -1;
    const Composition& c = C();
    if (index == GCS_CURSORPOS)
        return c.cursor;
    const std::u16string* text = index == GCS_COMPSTR ? &c.text : index == GCS_RESULTSTR ? &c.result : nullptr;
    if (text == nullptr)
        return -1;
    auto bytes = static_cast<LONG>(text->size() * sizeof(char16_t));
    if (bufferBytes == 0)
        return bytes;
    if (buffer == nullptr)
        return -1;
    auto copied = std::min(static_cast<DWORD>(bytes), bufferBytes & ~1u);
    std::memcpy(buffer, text->data(), copied);
    return static_cast<LONG>(copied);
}

HKL GetKeyboardLayout(DWORD)
{
    WORD lang = LanguageOfEnvironment();
    return static_cast<HKL>(static_cast<DWORD>(lang) << 16 | lang);
}

int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size)
{
    if (type != LOCALE_IDEFAULTANSICODEPAGE)
        return 0;
    char text[16];
    int length = std::snprintf(text, sizeof text, "%u", CodePageOf(static_cast<WORD>(locale & 0xFFFF)));
    if (size == 0)
        return length + 1;
    if (data == nullptr || size < length + 1)
        return 0;
    std::memcpy(data, text, static_cast<size_t>(length) + 1);
    return length + 1;
}

} // namespace plat
