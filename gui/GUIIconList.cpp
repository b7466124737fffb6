/*
 * Parses the icon table's two text files from raw bytes, and both parsers share ForEachToken,
 * which stops as soon as its callback returns false. ParseNames keeps each whitespace-separated
 * token as a name. ParseGroups first turns every token into a number, and only then walks that
 * array as a group count followed, for each group, by a cell count and its cells.
 */
#include "gui/GUIIconList.h"

#include <cctype>

namespace {

// Calls f on each whitespace-separated token until it returns false.
template <class F>
void ForEachToken(const uint8_t* data, size_t size, F&& f) {
    size_t i = 0;
    while (i < size) {
        while (i < size && std::isspace(data[i])) ++i;
        const size_t start = i;
        while (i < size && !std::isspace(data[i])) ++i;
        // The i > start test passes over trailing white space at the end of the data, so f is
        // never called with an empty token.
        if (i > start && !f(reinterpret_cast<const char*>(data + start), i - start)) return;
    }
}

} // namespace

std::vector<std::string> GUIIconListFiles::ParseNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    ForEachToken(data, size, [&](const char* token, size_t n) {
        names.emplace_back(token, n);
        return true;
    });
    return names;
}

bool GUIIconListFiles::ParseGroups(const uint8_t* data, size_t size, std::vector<std::vector<uint16_t>>& groups,
                                   std::string& error) {
    groups.clear();
    std::vector<uint16_t> numbers;
    ForEachToken(data, size, [&](const char* token, size_t n) {
        // The limit is checked before the push, so a 10000th number is accepted and only a 10001st
        // token is refused.
        if (numbers.size() == kMaxNumbers) {
            error = "more than 10000 numbers";
            return false;
        }
        // Four digits keep the value at 9999 or less, so the uint16_t arithmetic below cannot
        // wrap.
        if (n > kMaxDigits) {
            error = "a number longer than 4 digits";
            return false;
        }
        uint16_t value = 0;
        for (size_t k = 0; k < n; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(token[k]))) {
                error = "a token that is not a number";
                return false;
            }
            value = static_cast<uint16_t>(value * 10 + (token[k] - '0'));
        }
        numbers.push_back(value);
        return true;
    });
    // The lambda reports a refusal only by setting error, so the caller is expected to pass error
    // in empty; any earlier text also makes this return false.
    if (!error.empty()) return false;

    size_t next = 0;
    auto take = [&](uint16_t& out) {
        if (next >= numbers.size()) return false;
        out = numbers[next++];
        return true;
    };
    uint16_t count = 0;
    if (!take(count)) {
        error = "no group count";
        return false;
    }
    groups.reserve(count);
    for (uint16_t g = 0; g < count; ++g) {
        uint16_t cells = 0;
        // cells is compared with what remains after next, so no group reaches past the numbers.
        // Example: for the numbers 1 3 5 6, the single group asks for 3 cells but only 2 remain,
        // and the file is refused.
        if (!take(cells) || cells > numbers.size() - next) {
            error = "counts past the numbers";
            // Clearing the groups keeps a refused file from handing partial groups to the caller.
            groups.clear();
            return false;
        }
        std::vector<uint16_t> group(numbers.begin() + static_cast<ptrdiff_t>(next),
                                    numbers.begin() + static_cast<ptrdiff_t>(next + cells));
        next += cells;
        for (uint16_t cell : group) {
            // kMaxCell is 8 textures of 225 cells, which is 1800.
            if (cell >= kMaxCell) {
                error = "a cell number of 1800 or more";
                groups.clear();
                return false;
            }
        }
        groups.push_back(std::move(group));
    }
    return true;
}
