#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Runs a test inside a fresh folder of its own holding an empty data tree, so that map,
// tileset and character files are written per test and nothing touches the build's data.
class WorldFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        std::string pattern = testing::TempDir() + "veskarin_world_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::current_path(root);
        for (const char* folder : { "data/maps", "data/defines/tilesets", "data/defines/characters" })
            std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }

    // Writes bytes exactly as given, creating folders on the way.
    static void put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary);
        file << bytes;
    }

    // The file's bytes, or "<missing>".
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path previous;
    std::filesystem::path root;
};
