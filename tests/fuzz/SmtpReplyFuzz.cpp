// Random server replies fed to the reply reader in pieces split where the input's first bytes say: however
// the bytes arrive, the reply read is the same as from one piece, its text stays within the 1024-byte
// buffer and nothing past the first whole reply is taken into it.
#include "diag/SmtpReply.h"
#include "FuzzSeeds.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Read {
    bool whole;
    std::string text;
    int32_t code;
};

Read Feed(const char* data, size_t size, const uint8_t* splits, size_t splitCount) {
    CSmtpReply reply;
    size_t pos = 0;
    for (size_t i = 0; pos < size; ++i) {
        size_t piece = i < splitCount ? splits[i] % 64 + 1 : size - pos;
        piece = std::min(piece, size - pos);
        if (reply.Room() == 0) break;                      // the reader stops taking bytes
        const size_t taken = std::min(piece, reply.Room());
        if (reply.Add(data + pos, taken)) break;
        pos += taken;
    }
    return {reply.Whole(), reply.Text(), reply.Code()};
}

std::vector<uint8_t> Reply(std::vector<uint8_t> splits, const std::string& text) {
    const uint8_t count = static_cast<uint8_t>(splits.size());
    splits.insert(splits.begin(), count);
    return SeedAfter(std::move(splits), std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t splitCount = std::min<size_t>(data[0] % 16, size - 1);
    const uint8_t* splits = data + 1;
    const char* text = reinterpret_cast<const char*>(data + 1 + splitCount);
    const size_t length = size - 1 - splitCount;
    const Read once = Feed(text, length, nullptr, 0);
    const Read pieces = Feed(text, length, splits, splitCount);
    if (once.whole != pieces.whole || once.text != pieces.text || once.code != pieces.code) std::abort();
    if (once.text.size() >= CSmtpReply::kCapacity || once.text.size() > length) std::abort();
    if (once.whole && std::string(text, once.text.size()) != once.text) std::abort();
    if (once.code != -1 && (once.code < 0 || once.code > 999)) std::abort();
    return 0;
}

// Replies as servers send them: one line, several lines, bytes after the reply; whole and in pieces.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {
        Reply({}, "220 mail.example.com ESMTP ready\r\n"),
        Reply({3, 1, 7}, "250-mail.example.com\r\n250-SIZE 10240000\r\n250 AUTH LOGIN PLAIN\r\n"),
        Reply({0, 0, 0, 0, 0}, "354 End data with <CR><LF>.<CR><LF>\r\n250 after\r\n"),
        Reply({12}, "535 5.7.8 Authentication failed\n"),
    };
}
