/*
 * Checks the data generator that writes the renderer's shader files. Every expected .vso and .pso
 * file must decode, hold exactly its tokens and have the right kind, and an unwritable folder must
 * fail with a message.
 */
#include "platform/core/Files.h"
#include "platform/gfx/ShaderBytecode.h"
#include "tools/datagen/ShaderFileWriter.h"
#include <gtest/gtest.h>
#include <filesystem>

TEST(ShaderFiles, WritesEveryShaderTheRendererLoads) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "shaderasm_files_test";
    // Clearing first keeps files from an earlier run from passing the checks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string why;
    ASSERT_TRUE(datagen::WriteOwnShaderFiles(folder.string(), &why)) << why;
    const char* names[] = {"bboard.vso", "skinn0.vso", "skinn1.vso", "skinn2.vso", "skinn3.vso", "skinnp0.vso",
                           "skinnp1.vso", "skinnp2.vso", "skinnp3.vso", "skinnnl.vso", "Blur.pso"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile((folder / name).string().c_str(), bytes));
        plat::gfx::ShaderProgram program;
        ASSERT_TRUE(plat::gfx::DecodeShaderFile(bytes.data(), bytes.size(), &program, &why)) << why;
        // Four bytes per token and nothing after the end token.
        EXPECT_EQ(program.tokenCount * 4, bytes.size());
        // Only Blur.pso starts with B, so it alone must be a pixel shader.
        EXPECT_EQ(program.kind, name[0] == 'B' ? plat::gfx::ShaderKind::Pixel : plat::gfx::ShaderKind::Vertex);
    }
    // Two levels of folders that do not exist; the writer must fail rather than write anywhere.
    EXPECT_FALSE(datagen::WriteOwnShaderFiles((folder / "missing" / "deeper").string(), &why));
    EXPECT_NE(why.find("cannot be written"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(ShaderFiles, TokensAreLittleEndian) {
    // Each token comes out low byte first.
    EXPECT_EQ(datagen::ShaderFileBytes({0xFFFE0101, 0x0000FFFF}),
              (std::vector<uint8_t>{0x01, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
}
