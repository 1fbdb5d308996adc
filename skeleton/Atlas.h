#pragma once

#include "skeleton/AtlasPage.h"
#include "skeleton/AtlasRegion.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skeleton {

// A text atlas: pages (a blank line, the page name, then "size:", "format:", "filter:",
// "repeat:" lines, "size:" optional) each followed by its regions (a name line, then indented
// "rotate", "xy", "size", "orig", "offset", "index" and optional "split" / "pad" lines).
// Reading touches no texture and no engine singleton, so it is safe on worker threads; the
// page textures bind lazily on the main thread (AtlasPage::getTexture).
//
// Pages and regions are shared: attachments keep the regions they show, so the atlas object
// may be disposed before or after the skeleton data built on it.
class Atlas {
public:
    // Null when the text is malformed; `error` (if given) then says what and on which line.
    // `directory` prefixes the page names to form the page paths ("" or ends without '/').
    static std::unique_ptr<Atlas> createFromText(std::string_view text,
                                                 const std::string& directory, std::string* error);
    // Reads the file and parses it; the page paths are relative to the file's folder.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, std::string* error);

    [[nodiscard]] const std::vector<std::shared_ptr<AtlasPage>>& getPages() const
    {
        return m_pages;
    }
    [[nodiscard]] const std::vector<std::shared_ptr<AtlasRegion>>& getRegions() const
    {
        return m_regions;
    }
    // The first region of that name; null when there is none (quietly).
    [[nodiscard]] std::shared_ptr<AtlasRegion> findRegion(const std::string& name) const;

    // Gives every page this resolver (instead of the process-wide default). Main thread.
    void setTextureResolver(const TextureResolver& resolver);
    // Binds every page's texture now. True when all pages have one. Main thread.
    bool bindTextures();

private:
    Atlas() = default;
    bool parse(std::string_view text, const std::string& directory, std::string& error);

    std::vector<std::shared_ptr<AtlasPage>> m_pages;
    std::vector<std::shared_ptr<AtlasRegion>> m_regions;    // in text order
    std::unordered_map<std::string, size_t> m_regionByName; // first region of each name
};

} // namespace skeleton
