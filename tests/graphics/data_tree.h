#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

// A throw-away data tree for one test suite: the process works inside it while it lives, so
// "data/images/..." and "data/shaders/..." resolve there and the built tree stays untouched.
class DataTree final
{
public:
    DataTree()
    {
        char pattern[] = "/tmp/veskarin-graphics-XXXXXX";
        root = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(root / "data" / "images");
        std::filesystem::current_path(root);
    }
    ~DataTree()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    // The built shaders, optionally without one file.
    void copyShaders(const std::string& except = "")
    {
        std::filesystem::create_directories(root / "data" / "shaders");
        for (const auto& entry : std::filesystem::directory_iterator(previous / "data" / "shaders"))
            if (entry.path().filename() != except)
                std::filesystem::copy_file(entry.path(), root / "data" / "shaders" / entry.path().filename(),
                    std::filesystem::copy_options::overwrite_existing);
    }

    // An RGBA PNG under data/images/, pixels row by row from the top, 0xRRGGBBAA each.
    void writeImage(const std::string& key, int width, int height, const std::vector<uint32_t>& rgba)
    {
        std::vector<unsigned char> bytes;
        for (uint32_t p : rgba) {
            bytes.push_back(static_cast<unsigned char>(p >> 24));
            bytes.push_back(static_cast<unsigned char>(p >> 16));
            bytes.push_back(static_cast<unsigned char>(p >> 8));
            bytes.push_back(static_cast<unsigned char>(p));
        }
        const std::filesystem::path path = root / "data" / "images" / key;
        std::filesystem::create_directories(path.parent_path());
        stbi_write_png(path.c_str(), width, height, 4, bytes.data(), width * 4);
    }

    // One colour all over.
    void writeSolid(const std::string& key, int width, int height, uint32_t rgba)
    {
        writeImage(key, width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), rgba));
    }

    std::filesystem::path root;
    std::filesystem::path previous;
};
