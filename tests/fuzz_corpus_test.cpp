// The fuzzer's saved inputs, replayed through the same event player with the
// unit tests' compiler, so the fast loop needs no clang.
#include "support/event_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

TEST(FuzzCorpus, EverySavedInputLeavesTheGameSound)
{
    int inputs = 0;
    for (const auto& file : std::filesystem::directory_iterator(SONAR_FUZZ_CORPUS)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string violation;
        EXPECT_LT(playBytes(bytes.data(), bytes.size(), &violation), 0) << file.path().filename() << ": " << violation;
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no saved input in " << SONAR_FUZZ_CORPUS;
}
