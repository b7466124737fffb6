// shaderasm: assembles a shader text into its token file, shows a token file as text, or writes all our own
// shader files into a folder.
#include "platform/core/Files.h"
#include "platform/gfx/ShaderBytecode.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include "tools/shaderasm/ShaderDisassembler.h"
#include "tools/datagen/ShaderFileWriter.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit status 2 marks a wrong command line, while failures in reading, decoding, assembling or
// writing return 1.
int Usage() {
    std::fprintf(stderr, "usage: shaderasm SOURCE OUTPUT      assemble a shader text\n"
                         "       shaderasm -d FILE            show a shader file as text\n"
                         "       shaderasm -w FOLDER          write the client's own shader files\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Every mode takes exactly two arguments after the program name.
    if (argc != 3) return Usage();
    std::string error;
    if (std::strcmp(argv[1], "-w") == 0) {
        if (datagen::WriteOwnShaderFiles(argv[2], &error)) return 0;
        std::fprintf(stderr, "shaderasm: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    // With -d the file to read is argv[2]. Otherwise argv[1] is the source text and argv[2] the
    // output, so any other first word, even one starting with '-', is read as a source file.
    const char* input = std::strcmp(argv[1], "-d") == 0 ? argv[2] : argv[1];
    if (!plat::ReadWholeFile(input, bytes)) {
        std::fprintf(stderr, "shaderasm: cannot read %s\n", input);
        return 1;
    }
    // A pointer comparison that holds only in -d mode, where input was set to argv[2].
    if (input == argv[2]) {
        plat::gfx::ShaderProgram program;
        if (!plat::gfx::DecodeShaderFile(bytes.data(), bytes.size(), &program, &error)) {
            std::fprintf(stderr, "shaderasm: %s: %s\n", input, error.c_str());
            return 1;
        }
        std::fputs(shaderasm::Disassemble(program).c_str(), stdout);
        return 0;
    }
    std::vector<uint32_t> tokens;
    // The file's bytes are used unchanged as the program text.
    if (!shaderasm::Assemble(std::string(bytes.begin(), bytes.end()), &tokens, &error)) {
        std::fprintf(stderr, "shaderasm: %s: %s\n", input, error.c_str());
        return 1;
    }
    // The token stream is wrapped as file bytes by ShaderFileBytes before it replaces the output
    // file.
    if (!plat::WriteFileReplacing(argv[2], datagen::ShaderFileBytes(tokens))) {
        std::fprintf(stderr, "shaderasm: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
