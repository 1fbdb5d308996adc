#pragma once

#include <functional>
#include <string>

namespace engine {
class Ref;
}

namespace skeleton {

class AtlasPage;

// What the drawing glue hands back for a page: an engine texture (any reference-counted
// object; the page retains it) and its size in pixels. A null texture means "not found".
struct TextureInfo {
    engine::Ref* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Looks up or loads the texture of a page (by its name or its path). Runs on the main thread
// only: the glue asks its named-texture registry first, then the texture cache.
using TextureResolver = std::function<TextureInfo(const AtlasPage& page)>;

enum class AtlasFormat { Alpha, Intensity, LuminanceAlpha, RGB565, RGBA4444, RGB888, RGBA8888 };

enum class AtlasFilter {
    Nearest,
    Linear,
    MipMap,
    MipMapNearestNearest,
    MipMapLinearNearest,
    MipMapNearestLinear,
    MipMapLinearLinear,
};

enum class AtlasWrap { ClampToEdge, Repeat };

// One picture of an atlas. Parsing fills the description; the texture is bound lazily, on the
// main thread, the first time getTexture() is called (never during parsing, so a worker
// thread may parse an atlas). While the atlas text gave no "size:" line, the size is 0 x 0
// until the texture is bound, and takes the texture's size then.
class AtlasPage {
public:
    AtlasPage(std::string name, std::string path);
    ~AtlasPage(); // releases the bound texture
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    // The bound texture, binding it first through the page's resolver (else the process-wide
    // default one) when it is not bound yet. Null while no resolver finds it; the next call
    // tries again. Main thread only.
    engine::Ref* getTexture();
    // The texture if already bound; never resolves. Any thread.
    [[nodiscard]] engine::Ref* getBoundTexture() const { return m_texture; }
    [[nodiscard]] bool hasTexture() const { return m_texture != nullptr; }
    // Drops the bound texture (released); the next getTexture() resolves again.
    void unbindTexture();

    void setTextureResolver(TextureResolver resolver) { m_resolver = std::move(resolver); }

    // The resolver used by pages that have none of their own. Set once by the drawing glue
    // on the main thread; an empty function removes it.
    static void setDefaultTextureResolver(TextureResolver resolver);

    [[nodiscard]] const std::string& getName() const { return m_name; } // as in the text
    [[nodiscard]] const std::string& getPath() const { return m_path; } // directory + name
    // Pixels; 0 while unknown (no "size:" line and no texture yet).
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }
    [[nodiscard]] bool hasSize() const { return m_width > 0.0f && m_height > 0.0f; }
    void setSize(float width, float height);

    [[nodiscard]] AtlasFormat getFormat() const { return m_format; }
    void setFormat(AtlasFormat format) { m_format = format; }
    [[nodiscard]] AtlasFilter getMinFilter() const { return m_minFilter; }
    [[nodiscard]] AtlasFilter getMagFilter() const { return m_magFilter; }
    void setFilters(AtlasFilter minFilter, AtlasFilter magFilter);
    [[nodiscard]] AtlasWrap getWrapU() const { return m_wrapU; }
    [[nodiscard]] AtlasWrap getWrapV() const { return m_wrapV; }
    void setWraps(AtlasWrap u, AtlasWrap v);

private:
    std::string m_name;
    std::string m_path;
    float m_width = 0.0f;
    float m_height = 0.0f;
    AtlasFormat m_format = AtlasFormat::RGBA8888;
    AtlasFilter m_minFilter = AtlasFilter::Linear;
    AtlasFilter m_magFilter = AtlasFilter::Linear;
    AtlasWrap m_wrapU = AtlasWrap::ClampToEdge;
    AtlasWrap m_wrapV = AtlasWrap::ClampToEdge;
    TextureResolver m_resolver;       // empty: the default resolver is asked
    engine::Ref* m_texture = nullptr; // retained; touched on the main thread only
    bool m_reportedMissing = false;   // a missing texture is logged once per page
};

} // namespace skeleton
