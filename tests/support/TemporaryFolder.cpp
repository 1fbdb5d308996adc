/*
 * Makes a uniquely named folder for a test, writes text, bytes and plain-coloured pictures into
 * it, and deletes it afterwards. An empty m_path means no folder exists, and the writers and
 * remove() check it before touching the disk. Each write ends in the virtual fileWritten(),
 * through which a derived class reacts to new files.
 */
#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "engine/render/Image.h"

namespace test {

TemporaryFolder::~TemporaryFolder()
{
    // Not through the virtual call: a derived part is gone by now and undid its own.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

bool TemporaryFolder::make(const std::string& prefix)
{
    // This is the virtual remove(), so a derived class also undoes its own part before the path
    // changes.
    remove();
    static int s_count = 0;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    // A folder left by an earlier process of the same number is skipped, not reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // With prefix "atlas" in process 4321, the first candidate is "kt-atlas-4321-1". The
        // counter moves on with each attempt, so a taken name is not tried twice.
        const std::filesystem::path candidate =
            base / ("kt-" + prefix + "-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++s_count));
        // create_directory() returns false without an error when the folder already exists, so
        // true means this call made it and it is empty.
        if (std::filesystem::create_directory(candidate, ec) && !ec) {
            m_path = candidate;
            return true;
        }
        ec.clear();
    }
    return false;
}

void TemporaryFolder::remove()
{
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}

std::string TemporaryFolder::fullPath(const std::string& name) const
{
    return (m_path / name).string();
}

std::string TemporaryFolder::writeFile(const std::string& name, const std::string& bytes) const
{
    if (m_path.empty()) return "";
    const std::filesystem::path path = m_path / name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the data, so a late write failure shows in good() below, and the file is
    // complete before fileWritten() runs.
    out.close();
    fileWritten();
    return out.good() ? path.string() : "";
}

std::string TemporaryFolder::writeFile(const std::string& name,
                                       const std::vector<unsigned char>& bytes) const
{
    return writeFile(name, std::string(bytes.begin(), bytes.end()));
}

bool TemporaryFolder::writePicture(const std::string& name, int width, int height,
                                   const engine::Color4B& color) const
{
    return writeCells(name, width, height, {color});
}

bool TemporaryFolder::writeCells(const std::string& name, int cellWidth, int height,
                                 const std::vector<engine::Color4B>& cells) const
{
    if (m_path.empty() || cellWidth <= 0 || height <= 0 || cells.empty()) return false;
    const int width = cellWidth * static_cast<int>(cells.size());
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division picks the cell: with three cells 8 wide the picture is 24 wide, and
            // x = 17 gives 17 / 8 = 2, the third colour.
            const engine::Color4B& c = cells[static_cast<size_t>(x / cellWidth)];
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    const std::filesystem::path path = m_path / name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    engine::Image* image = engine::Image::createWithRawData(width, height, rgba.data(), false);
    const bool saved = image && image->saveToFile(path.string());
    fileWritten();
    return saved;
}

} // namespace test
