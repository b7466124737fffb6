// Writes the sample data set the demo runs on into a folder, and prints the demo account as the peer takes
// it: "NAME:HASH", the hash being crypt(3) of the password with its first two characters as salt, which is
// what the client sends at login. Beside the data it writes the session the peer plays the demo from,
// with that account.
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleSession.h"

#include <crypt.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || !std::strchr(argv[2], ':')) {
        std::fprintf(stderr, "usage: %s FOLDER NAME:PASSWORD\n", argv[0]);
        return 2;
    }
    const std::string account = argv[2];
    const std::string name = account.substr(0, account.find(':'));
    const std::string password = account.substr(account.find(':') + 1);
    if (name.empty() || password.size() < 2) {
        std::fprintf(stderr, "sample-data: the account needs a name and a password of two characters or more\n");
        return 2;
    }
    std::string error;
    if (!datagen::WriteSampleSet(argv[1], &error)) {
        if (error.empty())
            std::fprintf(stderr, "sample-data: cannot write the sample set into %s\n", argv[1]);
        else
            std::fprintf(stderr, "sample-data: %s\n", error.c_str());
        return 1;
    }
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_r(password.c_str(), password.substr(0, 2).c_str(), data.get());
    if (!hash || hash[0] == '*') {
        std::fprintf(stderr, "sample-data: the password's first two characters must be letters, digits, '.' or '/'\n");
        return 2;
    }
    if (!datagen::WriteSampleSession(argv[1], name, hash)) {
        std::fprintf(stderr, "sample-data: cannot write the session into %s\n", argv[1]);
        return 1;
    }
    std::printf("%s:%s\n", name.c_str(), hash);
    return 0;
}
