#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace test {

// A folder of the test's own in the system's temporary folder, with the files and pictures
// the test writes into it at run time. Names are relative to the folder; parent folders
// are made as needed. The folder and everything in it go with remove() or the destructor.
//
//   TemporaryFolder folder;
//   ASSERT_TRUE(folder.make("atlas"));
//   const std::string atlas = folder.writeFile("cells.atlas", kAtlasText);
//   ASSERT_TRUE(folder.writePicture("cells.png", 8, 8, engine::Color4B(255, 0, 0, 255)));
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    virtual ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // A new empty folder "kt-<prefix>-<process>-<n>" (a folder already made is removed
    // first); false when none could be made.
    bool make(const std::string& prefix);
    // Removes the folder and its contents; nothing when none was made.
    virtual void remove();

    [[nodiscard]] bool isMade() const { return !m_path.empty(); }
    // The folder (empty before make).
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // The full path of a relative name in the folder.
    [[nodiscard]] std::string fullPath(const std::string& name) const;

    // Writes `bytes` under the relative name; its full path, or "" when it could not be
    // written.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const;

    // A `width` x `height` PNG of one colour (straight alpha); false when it could not be
    // written.
    bool writePicture(const std::string& name, int width, int height,
                      const engine::Color4B& color) const;
    // A PNG of cells of `cellWidth` x `height` side by side, the first on the left, one
    // colour each (straight alpha); false when it could not be written.
    bool writeCells(const std::string& name, int cellWidth, int height,
                    const std::vector<engine::Color4B>& cells) const;

protected:
    // Called after every file written (a content root forgets what it looked up).
    virtual void fileWritten() const {}

private:
    std::filesystem::path m_path;
};

} // namespace test
