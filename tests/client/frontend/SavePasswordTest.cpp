// "login.dat" in the working folder and the key file in a configuration folder of the test's own.
#include "client/frontend/SavePassword.h"
#include "platform/core/DataProtection.h"
#include "platform/core/DebugOutput.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/LoginFileWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

class SavedLogin : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadConfig) setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    std::vector<uint8_t> FileBytes() {
        std::ifstream in(CMVL_SavePassword::kFileName, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::vector<uint8_t>& bytes) { work.Write(CMVL_SavePassword::kFileName, bytes); }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0;
    }
    // Saved by one record, loaded by another.
    std::string RoundTrip(const char* user, const char* password) {
        CMVL_SavePassword saved;
        if (!saved.Set(user, password)) return "not set";
        saved.SaveData();
        CMVL_SavePassword loaded;
        loaded.LoadData();
        return loaded.IsValid() ? std::string(loaded.UserName()) + "/" + loaded.Password() : "invalid";
    }

    WorkFolder work;
    TempFolder config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
};

// A saved login loads again; the name is stored inverted and the password sealed: the file holds neither
// text, its sealed password is 40 bytes longer than the text, the file is 0600, the key file 0600 in a 0700
// folder.
TEST_F(SavedLogin, ALoginSavedLoadsAgain) {
    EXPECT_EQ(RoundTrip("hero", "Secret!9"), "hero/Secret!9");
    const std::vector<uint8_t> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 12u + 1 + 4 + 1 + 8 + 40);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PLVM");
    EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24, static_cast<int>(CMVL_SavePassword::kMethodSealed));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 13, bytes.begin() + 17), datagen::InvertedBytes("hero"));
    EXPECT_EQ(bytes[17], 48);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Secret"), std::string::npos);
    EXPECT_EQ(Mode(CMVL_SavePassword::kFileName), 0600u);
    EXPECT_EQ(Mode(plat::ProtectionKeyPath()), 0600u);
    EXPECT_EQ(Mode(config.Path() + "/morvalen"), 0700u);
}

struct FileCase {
    const char* what;
    datagen::LoginFile file;
    std::string loaded;
    const char* line;
};

// Files of every method and malformed ones: the record is filled only from a well-formed file.
TEST_F(SavedLogin, FilesOfEachMethodAndMalformedFiles) {
    auto plain = [](const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); };
    const FileCase cases[] = {
        {"method 1", {1, 1, datagen::InvertedBytes("hero"), datagen::InvertedBytes("pw")}, "hero/pw", ""},
        {"method 0", {1, 0, plain("hero"), plain("pw")}, "hero/pw", ""},
        {"another method: as stored", {1, 7, plain("hero"), plain("pw")}, "hero/pw", ""},
        {"version 2", {2, 1, datagen::InvertedBytes("hero"), datagen::InvertedBytes("pw")}, "hero/pw", ""},
        {"a zero ends a text", {1, 0, {'h', 'i', 0, 'x'}, plain("pw")}, "hi/pw", ""},
        {"a text that decodes empty", {1, 0, {0, 'x'}, plain("pw")}, "invalid",
         "CMVL_SavePassword::LoadData() - Invalid file format\n"},
        {"user name length 0", {1, 1, {}, datagen::InvertedBytes("pw")}, "invalid",
         "CMVL_SavePassword::LoadData() - User name length is 0\n"},
        {"password length 0", {1, 1, datagen::InvertedBytes("hero"), {}}, "invalid",
         "CMVL_SavePassword::LoadData() - Password length is 0\n"},
        {"a length past the end", {1, 1, datagen::InvertedBytes("hero"), plain("pw"), -1, 9}, "invalid",
         "CMVL_SavePassword::LoadData() - Invalid file format\n"},
        {"a text of 248 bytes", {1, 0, std::vector<uint8_t>(248, 'a'), plain("pw")}, "invalid",
         "CMVL_SavePassword::LoadData() - Invalid file format\n"},
        {"a sealed password that is not sealed", {1, CMVL_SavePassword::kMethodSealed, datagen::InvertedBytes("hero"),
                                                   std::vector<uint8_t>(41, 7)}, "invalid",
         "CMVL_SavePassword::LoadData() - Invalid file format\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(datagen::LoginFileBytes(c.file));
        plat::DebugOutputCapture debug;
        CMVL_SavePassword record;
        record.LoadData();
        EXPECT_EQ(record.IsValid() ? std::string(record.UserName()) + "/" + record.Password() : "invalid", c.loaded);
        EXPECT_EQ(debug.Text(), c.line);
    }
    std::vector<uint8_t> badMagic = datagen::LoginFileBytes({1, 1, datagen::InvertedBytes("a"), datagen::InvertedBytes("b")});
    badMagic[0] = 'Q';
    for (size_t size = 0; size <= badMagic.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut = datagen::LoginFileBytes({1, 1, datagen::InvertedBytes("a"), datagen::InvertedBytes("b")});
        cut.resize(size);
        WriteFile(size == badMagic.size() ? badMagic : cut);
        CMVL_SavePassword record;
        record.LoadData();
        EXPECT_FALSE(record.IsValid());
    }
}

// A changed byte of the sealed password, or a file sealed under another key, gives no record; a key file open
// to others is refused, and so is the saving under it.
TEST_F(SavedLogin, ChangedFilesOtherKeysAndOpenKeyFilesGiveNothing) {
    ASSERT_EQ(RoundTrip("hero", "Secret!9"), "hero/Secret!9");
    std::vector<uint8_t> bytes = FileBytes();
    std::vector<uint8_t> changed = bytes;
    changed.back() ^= 1;
    WriteFile(changed);
    CMVL_SavePassword record;
    record.LoadData();
    EXPECT_FALSE(record.IsValid()) << "a changed byte";

    std::remove(plat::ProtectionKeyPath().c_str());
    WriteFile(bytes);
    record.LoadData();
    EXPECT_FALSE(record.IsValid()) << "no key file: nothing is made by a load";
    EXPECT_FALSE(Exists(plat::ProtectionKeyPath()));
    ASSERT_EQ(RoundTrip("hero", "x"), "hero/x") << "a new key";
    WriteFile(bytes);
    record.LoadData();
    EXPECT_FALSE(record.IsValid()) << "sealed under the other key";

    ASSERT_EQ(chmod(plat::ProtectionKeyPath().c_str(), 0644), 0);
    EXPECT_EQ(RoundTrip("hero", "y"), "invalid") << "a key file others may read";
}

// The length byte stays: a password of 215 bytes is saved (255 with the 40 bytes of nonce and tag), one of
// 216 is not, and an invalid record writes nothing.
TEST_F(SavedLogin, PasswordsUpTo215BytesAreSaved) {
    EXPECT_EQ(RoundTrip("hero", std::string(215, 'p').c_str()), "hero/" + std::string(215, 'p'));
    EXPECT_EQ(FileBytes().size(), 12u + 1 + 4 + 1 + 255);
    std::remove(CMVL_SavePassword::kFileName);
    plat::DebugOutputCapture debug;
    EXPECT_EQ(RoundTrip("hero", std::string(216, 'p').c_str()), "invalid");
    EXPECT_FALSE(Exists(CMVL_SavePassword::kFileName));
    CMVL_SavePassword empty;
    EXPECT_EQ(empty.Set("hero", ""), 0);
    empty.SaveData();
    EXPECT_FALSE(Exists(CMVL_SavePassword::kFileName));
    EXPECT_EQ(empty.Set(std::string(248, 'u').c_str(), "pw"), 0) << "247 bytes at most";
}

// A write that fails part-way (the process may not write past 20 bytes) leaves no file; deleting clears.
TEST_F(SavedLogin, AFailedWriteLeavesNoFile) {
    CMVL_SavePassword record;
    ASSERT_EQ(record.Set("hero", "Secret!9"), 1);
    record.SaveData();   // the key file first, while nothing is limited
    std::remove(CMVL_SavePassword::kFileName);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 15;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    plat::DebugOutputCapture debug;
    record.SaveData();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(debug.Text(), "CMVL_SavePassword::SaveData() - Error writing user name\n");
    EXPECT_FALSE(Exists(CMVL_SavePassword::kFileName));
    record.SaveData();
    EXPECT_TRUE(Exists(CMVL_SavePassword::kFileName));
    record.DeleteData();
    EXPECT_FALSE(Exists(CMVL_SavePassword::kFileName));
    EXPECT_FALSE(record.IsValid());
}

} // namespace
