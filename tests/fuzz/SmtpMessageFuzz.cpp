// Random text parts and attachments, each encoded as the client chooses: whatever the bytes, the built
// message has only CR LF line ends and no line over the 998 characters SMTP allows.
#include "diag/SmtpMessage.h"
#include "platform/core/DebugOutput.h"
#include "FuzzSeeds.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

char g_folder[] = "/tmp/mvl-fuzz-smtp-XXXXXX";

const char* Folder() {
    static const bool made = [] {
        if (!mkdtemp(g_folder)) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_folder, ec);
        });
        return true;
    }();
    (void)made;
    return g_folder;
}

bool LinesAreSound(const std::string& text) {
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r') return false;
            if (i - 1 - lineStart > 998) return false;
            lineStart = i + 1;
        }
    }
    return text.size() - lineStart <= 998;
}

std::vector<uint8_t> Parts(int texts, int files, const std::string& bytes) {
    return SeedAfter({static_cast<uint8_t>(texts | files << 2)}, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static plat::DebugOutputCapture quiet;
    const int texts = data[0] & 3;
    const int files = (data[0] >> 2) & 3;
    const int parts = texts + files;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    CSmtpMessage message(0);
    message.m_sender.address = "a@b.c";
    message.m_recipient.address = "d@e.f";
    message.m_subject = "fuzz";
    for (int i = 0; i < parts; ++i) {
        // Each part takes an even share of the bytes, the last one what remains.
        const size_t share = i + 1 == parts ? rest.size() : rest.size() / static_cast<size_t>(parts - i);
        const std::string piece = rest.substr(0, share);
        rest.erase(0, share);
        if (i < texts) {
            CSmtpTextPart part;
            part.text = piece;
            message.m_textParts.push_back(part);
        } else {
            CSmtpFilePart part;
            part.path = std::string(Folder()) + "/part" + std::to_string(i) + ".txt";
            FILE* f = std::fopen(part.path.c_str(), "wb");
            if (!f) std::abort();
            std::fwrite(piece.data(), 1, piece.size(), f);
            std::fclose(f);
            message.m_fileParts.push_back(part);
        }
    }
    std::string out;
    message.Build(out);
    if (!LinesAreSound(out)) std::abort();
    return 0;
}

// A report's text and a log file; plain and long lines, bare line ends and a binary attachment.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string log = "[12:00:01] zone change\n[12:00:02] Comms Error\r\n.leading dot\n";
    std::string binary(300, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    return {
        Parts(1, 1, "The client stopped while loading.\r\n" + log),
        Parts(2, 0, "short\r" + std::string(1200, 'x') + "\n" + "second part"),
        Parts(0, 2, binary + log),
        Parts(3, 3, log + log + binary),
    };
}
