/*
 * Turns the own shader programs into the files the renderer loads. ShaderFileBytes lays each token
 * word end to end with ByteWriter. WriteOwnShaderFiles assembles every own source in turn and
 * writes its bytes, stopping at the first source that fails.
 */
#include "tools/datagen/ShaderFileWriter.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "tools/shaderasm/OwnShaders.h"
#include "tools/shaderasm/ShaderAssembler.h"

namespace datagen {

std::vector<uint8_t> ShaderFileBytes(const std::vector<uint32_t>& tokens) {
    plat::ByteWriter w;
    for (uint32_t t : tokens) w.U32(t);
    return w.Data();
}

bool WriteOwnShaderFiles(const std::string& folder, std::string* error) {
    for (const shaderasm::ShaderSource& source : shaderasm::OwnShaderSources()) {
        std::vector<uint32_t> tokens;
        std::string why;
        // On failure, files written for earlier sources stay on disk; error is filled only when
        // the pointer is non-null.
        if (!shaderasm::Assemble(source.text, &tokens, &why)) {
            if (error) *error = source.fileName + ": " + why;
            return false;
        }
        // An empty folder writes the file under its bare name, relative to the working directory.
        const std::string path = folder.empty() ? source.fileName : folder + "/" + source.fileName;
        if (!plat::WriteFileReplacing(path.c_str(), ShaderFileBytes(tokens))) {
            if (error) *error = path + ": cannot be written";
            return false;
        }
    }
    return true;
}

} // namespace datagen
