#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"

// A content root of the fuzz target's own in the temporary folder, set as the engine's
// root and removed when the process ends, with the files the loaders under test may name.
namespace fuzzfiles {

inline std::filesystem::path& rootPath()
{
    static std::filesystem::path s_root;
    return s_root;
}

// Makes the folder "kt-fuzz-<name>-<process>" and sets it as the content root.
inline void makeRoot(const std::string& name)
{
    std::error_code error;
    rootPath() = std::filesystem::temp_directory_path(error) /
                 ("kt-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(rootPath(), error);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(rootPath(), ignored);
    });
    engine::FileUtils::getInstance()->setContentRoot(rootPath().string());
}

// The full path of a name relative to the root.
inline std::string fullPath(const std::string& name)
{
    return (rootPath() / name).string();
}

// Writes the bytes under the relative name (parent folders made) and makes the engine see
// the new file; its full path.
inline std::string writeFile(const std::string& name, const void* data, size_t size)
{
    const std::filesystem::path path = rootPath() / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::FileUtils::getInstance()->purgeCachedEntries();
    return path.string();
}

inline std::string writeText(const std::string& name, const std::string& text)
{
    return writeFile(name, text.data(), text.size());
}

// A `side` x `side` PNG of one grey under the relative name.
inline void writePicture(const std::string& name, int side)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 180);
    const std::filesystem::path path = rootPath() / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (engine::Image* image = engine::Image::createWithRawData(side, side, pixels.data()))
        (void)image->saveToFile(path.string());
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

} // namespace fuzzfiles
