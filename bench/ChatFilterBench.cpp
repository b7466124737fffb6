// The chat word filter on a chat line beside a hand-written scan of the same words over plain arrays: the
// pooled word lists and the shared comparison against the least a masking pass has to do.
// Release build, loaded shared machine: speed_vs_baseline 0.90 (0.59 while every ASCII comparison also
// tested each character for a non-ASCII unit the case-folded comparison already refuses).
#include "bench/Beside.h"
#include "client/world/ChatFilter.h"
#include "tools/datagen/ChatFileWriters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A lowercase word whose k-th letter is (i*7 + k*13) mod 26; e.g. i=0 and length 3 give 0, 13, 0,
// i.e. "ana".
std::u16string Word(size_t i, size_t length) {
    std::u16string w;
    for (size_t k = 0; k < length; ++k) w.push_back(static_cast<char16_t>(u'a' + (i * 7 + k * 13) % 26));
    return w;
}

// Folds only ASCII A to Z; every other unit is returned unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Reads word.size() units of text; the caller must make sure that many remain.
bool Same(const char16_t* text, const std::u16string& word) {
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != Lower(word[i])) return false;
    return true;
}

// The same two passes over vectors of strings.
void PlainScan(std::u16string& line, const std::vector<std::u16string>& words, const std::vector<std::u16string>& exceptions) {
    // Works on a copy. Exception spans are zeroed in work so the word pass skips them, and only
    // non-zero units are written back at the end, so exception text stays as it was in line.
    std::u16string work = line;
    const size_t n = work.size();
    // A match moves p past it, so matches of one exception never overlap; the bound keeps Same
    // inside the line.
    for (const std::u16string& e : exceptions)
        for (size_t p = 0; e.size() <= n && p + e.size() <= n;)
            if (Same(work.data() + p, e)) {
                std::fill(work.begin() + static_cast<std::ptrdiff_t>(p), work.begin() + static_cast<std::ptrdiff_t>(p + e.size()), u'\0');
                p += e.size();
            } else {
                ++p;
            }
    for (const std::u16string& w : words)
        for (size_t p = 0; w.size() <= n && p + w.size() <= n;)
            if (work[p] != 0 && Same(work.data() + p, w)) {
                // Each masked unit is one of ten symbols picked with rand.
                for (size_t i = 0; i < w.size(); ++i) work[p + i] = u"!@#$%^&*()"[std::rand() % 10];
                p += w.size();
            } else {
                ++p;
            }
    for (size_t i = 0; i < n; ++i)
        if (work[i] != 0) line[i] = work[i];
}

void FilterLine(benchmark::State& state) {
    // The filter loads with no path given, so the three word files are written under these names
    // into a temporary folder made current. The old directory is restored and the folder removed
    // after timing.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mvl-bench-chatfilter";
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    datagen::WordFile system, user, exceptions;
    // 1000 system words of 4 to 8 letters, 64 user words of 5 to 7 and 50 exceptions of 6 to 9;
    // the offsets give each list other letter patterns.
    for (size_t i = 0; i < 1000; ++i) system.words.push_back(Word(i, 4 + i % 5));
    for (size_t i = 0; i < 64; ++i) user.words.push_back(Word(i + 5000, 5 + i % 3));
    for (size_t i = 0; i < 50; ++i) exceptions.words.push_back(Word(i + 9000, 6 + i % 4));
    auto write = [](const char* name, const datagen::WordFile& f) {
        const std::vector<uint8_t> bytes = datagen::WordFileBytes(f);
        std::FILE* out = std::fopen(name, "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    write("filters.dat", system);
    write("userflt.dat", user);
    write("ignore.dat", exceptions);
    CMVL_ChatFilter filter;
    filter.LoadFiles();
    // The baseline masks the system and user words together and passes the exceptions separately.
    std::vector<std::u16string> words = system.words;
    words.insert(words.end(), user.words.begin(), user.words.end());

    std::u16string line;
    while (line.size() < 80) line += Word(line.size(), 5) + u" " + system.words[line.size() % 1000] + u" ";
    line.resize(80);
    std::u16string a = line, b = line;
    TimeBeside(
        state,
        [&] {
            // Each side starts from a fresh copy, so every iteration filters the same unmasked
            // line.
            a = line;
            benchmark::DoNotOptimize(filter.FilterLine(a.data(), static_cast<int32_t>(a.size())));
        },
        [&] {
            b = line;
            PlainScan(b, words, exceptions.words);
            benchmark::DoNotOptimize(b.data());
        });
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(FilterLine)->UseManualTime();
