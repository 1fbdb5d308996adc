/*
 * Turns a TMX file into ready-made textured quads and hands them to the renderer on each draw.
 * Loading runs in a fixed order: tilesets are read, then layers with their inherited group state,
 * then the tilesets are sorted by first gid, and only then are quads built and coloured, because
 * each batch refers to its tileset by position in the sorted list. A layer that cannot be read
 * fails the whole map, while a tileset that cannot be read is logged and left out. After loading,
 * the cells and quad geometry stay fixed; colour updates rewrite the vertex colours, and
 * visibility is a flag checked when drawing.
 */
#include "engine/scene/TMXTiledMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/EncodedData.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Larger maps are refused, so a hostile file cannot ask for gigabytes of cells.
constexpr long long kMaxCells = 4LL * 1024 * 1024;
// Groups nested deeper than this are refused, so hostile input cannot exhaust the stack.
constexpr int kMaxGroupDepth = 64;

// A "trans" attribute: six hex digits, with or without a leading '#'.
bool parseColorKey(std::string text, Color3B& out)
{
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value, 16);
    // The length test refuses short forms such as "f0f", and stop != end refuses text with a
    // non-hex tail, such as "ff00zz". "#ff00ff" parses to 0xFF00FF, and the shifts below split it
    // into 255, 0, 255.
    if (text.size() != 6 || ec != std::errc() || stop != end) return false;
    out = Color3B(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value));
    return true;
}

// Pixels of exactly the key colour become transparent; the rest premultiplied when loads are.
void applyColorKey(Image& image, const Color3B& key)
{
    // The loop steps four bytes per pixel, so the image must hold 8-bit RGBA data.
    uint8_t* p = image.getData();
    const size_t pixels = static_cast<size_t>(image.getWidth()) * image.getHeight();
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        // The comparison has to come before premultiplying, which changes the colour of
        // translucent pixels: (255, 0, 255, 128) would become about (128, 0, 128, 128) and no
        // longer match the key ff00ff.
        if (p[0] == key.r && p[1] == key.g && p[2] == key.b) p[0] = p[1] = p[2] = p[3] = 0;
    }
    if (Image::isPremultiplyOnLoad()) {
        Image::premultiplyPixels(image.getData(), pixels);
        image.setPremultipliedAlpha(true);
    }
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash stays on the folder, so joined() can append a name directly: "maps/a.tmx" gives
    // "maps/". A path without a slash gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return FileUtils::isAbsolutePath(name) ? name : folder + name;
}

bool loadXml(const std::string& path, pugi::xml_document& doc, const std::string& operation)
{
    std::string text;
    if (!FileUtils::getInstance()->readText(path, text)) {
        logDebug(operation, "missing file " + path);
        return false;
    }
    // load_buffer parses its own copy of the data, so the document remains usable after the local
    // text is gone.
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        logDebug(operation, "broken XML in " + path, static_cast<int>(parsed.offset));
        return false;
    }
    return true;
}

// Comma-separated gids; false when a value is not a number.
bool parseCsv(const char* text, std::vector<uint32_t>& out)
{
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        // Runs of separators are skipped together, so line breaks and a trailing comma add no
        // cell. An empty field adds none either, and the cell count check in readLayer then
        // refuses the layer.
        while (p < end && (*p == ',' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        if (p >= end) break;
        uint32_t value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        // Values above 32 bits and negative ones fail here too. In "12x" the 12 is stored first,
        // and the x fails on the next pass.
        if (ec != std::errc()) return false;
        out.push_back(value);
        p = next;
    }
    return true;
}

// The corner (0 tl, 1 tr, 2 bl, 3 br) of the unflipped tile that a screen corner shows.
int sourceCorner(int corner, uint32_t gid)
{
    // Tiled flips a tile diagonally first, then horizontally, then vertically; the corner a
    // screen corner shows is found by undoing them in the reverse order.
    if (gid & TMXTiledMap::kFlippedVertically) corner ^= 2;
    // Bit 0 of a corner number means right and bit 1 means bottom, so toggling one of them mirrors
    // the corner along that axis.
    if (gid & TMXTiledMap::kFlippedHorizontally) corner ^= 1;
    // A diagonal flip mirrors the tile about the line from top left to bottom right: those two
    // corners stay, and the other two change places.
    if (gid & TMXTiledMap::kFlippedDiagonally) {
        if (corner == 1) {
            corner = 2;
        } else if (corner == 2) {
            corner = 1;
        }
    }
    // With the horizontal and diagonal bits set, screen corner 0 becomes 1 and then 2, so the top
    // left shows the picture's bottom left: a quarter turn clockwise.
    return corner;
}

} // namespace

// ---------------------------------------------------------------------------------------
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // A map whose loading stopped halfway may already hold tileset textures; the destructor gives
    // those back.
    if (map) map->release();
    return nullptr;
}

// Balances the retain() that readTileset makes for each tileset it stores.
TMXTiledMap::~TMXTiledMap()
{
    for (Tileset& tileset : m_tilesets) {
        if (tileset.texture) tileset.texture->release();
    }
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    if (!Node::init()) return false;
    // The resolved path, not the name passed in, is the base for the relative paths of tilesets
    // and pictures.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    if (fullPath.empty()) {
        logDebug("TMXTiledMap::initWithTMXFile", "missing file " + tmxFile);
        return false;
    }
    pugi::xml_document doc;
    if (!loadXml(fullPath, doc, "TMXTiledMap::initWithTMXFile")) return false;
    const pugi::xml_node map = doc.child("map");
    if (!map) {
        logDebug("TMXTiledMap::initWithTMXFile", "no map in " + tmxFile);
        return false;
    }
    const std::string orientation = map.attribute("orientation").as_string("orthogonal");
    if (orientation != "orthogonal") {
        logDebug("TMXTiledMap::initWithTMXFile",
                 "only orthogonal maps are read, not " + orientation + ": " + tmxFile);
        return false;
    }
    // readLayer expects one block of width times height cells directly in the data element,
    // whereas infinite maps split their cells into chunks.
    if (map.attribute("infinite").as_int(0) != 0) {
        logDebug("TMXTiledMap::initWithTMXFile", "infinite maps are not read: " + tmxFile);
        return false;
    }
    const int width = map.attribute("width").as_int(0);
    const int height = map.attribute("height").as_int(0);
    const int tileWidth = map.attribute("tilewidth").as_int(0);
    const int tileHeight = map.attribute("tileheight").as_int(0);
    // The product is taken in 64 bits because two large int sizes could overflow before the
    // comparison. A map of 2048 by 2048 cells is exactly at the limit and passes.
    if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0 ||
        static_cast<long long>(width) * height > kMaxCells) {
        logDebug("TMXTiledMap::initWithTMXFile", "bad map or tile size in " + tmxFile);
        return false;
    }
    m_mapSize = Size(static_cast<float>(width), static_cast<float>(height));
    m_tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));

    // When a property name occurs twice, the later value replaces the earlier one.
    for (const pugi::xml_node property : map.child("properties").children("property")) {
        m_properties[property.attribute("name").as_string()] =
            property.attribute("value").as_string();
    }
    const std::string folder = folderOf(fullPath);
    for (const pugi::xml_node child : map.children("tileset"))
        readTileset(child, folder, tmxFile);
    if (!readLayers(map, GroupState(), 0, tmxFile)) return false;
    // The set holds each message once, so a map with twenty object groups still logs a single line
    // for them.
    for (const std::string& what : m_unread)
        logDebug("TMXTiledMap::initWithTMXFile", what + ": " + tmxFile);
    // This must come before buildQuads: tilesetFor relies on ascending first gids, and batches
    // keep indices into this vector, which a later sort would make point at other tilesets.
    // Tilesets with equal first gids keep their file order.
    std::stable_sort(m_tilesets.begin(), m_tilesets.end(),
                     [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    setContentSize(Size(m_mapSize.width * m_tileSize.width, m_mapSize.height * m_tileSize.height));
    for (Layer& layer : m_layers)
        buildQuads(layer);
    // buildQuads sets positions and texture coordinates but no colours, so they are filled in
    // here, before the first draw.
    updateColor();
    return true;
}

void TMXTiledMap::readTileset(const pugi::xml_node& node, const std::string& folder,
                              const std::string& nameForLog)
{
    Tileset tileset;
    // The first gid belongs to the map's own tileset element, even when the remaining attributes
    // come from an external file.
    tileset.firstGid = node.attribute("firstgid").as_uint(1);
    // Declared at function level because `source` may become a handle into this document and is
    // valid only while the document lives.
    pugi::xml_document external;
    pugi::xml_node source = node;
    std::string sourceFolder = folder;
    const std::string externalFile = node.attribute("source").as_string();
    if (!externalFile.empty()) {
        const std::string path = joined(folder, externalFile);
        if (!loadXml(path, external, "TMXTiledMap::readTileset")) return;
        source = external.child("tileset");
        // Pictures named in an external tileset are relative to that file, not to the map.
        sourceFolder = folderOf(path);
    }
    tileset.tileWidth = source.attribute("tilewidth").as_int(0);
    tileset.tileHeight = source.attribute("tileheight").as_int(0);
    // Clamping negative values to zero keeps the cell step, tile width plus spacing, positive
    // where it serves as a divisor below.
    tileset.spacing = std::max(0, source.attribute("spacing").as_int(0));
    tileset.margin = std::max(0, source.attribute("margin").as_int(0));
    tileset.columns = source.attribute("columns").as_int(0);
    for (const pugi::xml_node tile : source.children("tile")) {
        if (tile.child("animation")) m_unread.insert("tile animations are not played");
    }
    const pugi::xml_node offset = source.child("tileoffset");
    // TMX offsets grow downwards while node coordinates grow upwards, hence the negated y. A
    // missing element yields an empty node, and so a zero offset.
    tileset.tileOffset =
        Vec2(offset.attribute("x").as_float(0.0f), -offset.attribute("y").as_float(0.0f));
    const pugi::xml_node image = source.child("image");
    // An external file without a tileset root leaves `source` empty. A tileset with one picture
    // per tile has no image element directly under it and is refused here as well.
    if (!source || !image || tileset.tileWidth <= 0 || tileset.tileHeight <= 0) {
        logDebug("TMXTiledMap::readTileset", "tileset without one picture in " + nameForLog);
        return;
    }
    tileset.texture = loadTilesetPicture(image, sourceFolder, nameForLog);
    if (!tileset.texture) return; // logged
    // The map keeps its own reference for as long as the tileset is stored; the copy pushed below
    // takes that reference over.
    tileset.texture->retain();
    // Without a columns attribute the count follows from the picture's width. The last column has
    // no spacing after it, so one spacing is added before dividing: a width of 272 with margin 1,
    // spacing 2 and tiles of 32 gives (272 - 2 + 2) / 34 = 8. The minimum of 1 keeps the divisions
    // in buildQuads away from zero.
    if (tileset.columns <= 0) {
        const int64_t usable = tileset.texture->getPixelsWide() -
                               2 * static_cast<int64_t>(tileset.margin) + tileset.spacing;
        tileset.columns = static_cast<int>(std::max<int64_t>(
            1, usable / (static_cast<int64_t>(tileset.tileWidth) + tileset.spacing)));
    }
    m_tilesets.push_back(tileset);
}

// A picture with a "trans" colour key is loaded once, keyed in the cache by path and key.
Texture2D* TMXTiledMap::loadTilesetPicture(const pugi::xml_node& image, const std::string& folder,
                                           const std::string& nameForLog)
{
    const std::string picture = joined(folder, image.attribute("source").as_string());
    const std::string trans = image.attribute("trans").as_string();
    if (trans.empty()) return TextureCache::getInstance()->addImage(picture);
    Color3B key;
    if (!parseColorKey(trans, key)) {
        logDebug("TMXTiledMap::readTileset", "bad trans colour " + trans + " in " + nameForLog);
        // An unreadable key does not cost the tileset its picture; it is loaded as if no key were
        // given.
        return TextureCache::getInstance()->addImage(picture);
    }
    // The suffix keeps the keyed texture apart from the plain one, so another tileset can use the
    // same picture without transparency. The key uses the text as written, so "#ff00ff" and
    // "ff00ff" make two entries.
    const std::string cacheKey = picture + "#trans=" + trans;
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->getTextureForKey(cacheKey)) return cached;
    Image* pixels = Image::create();
    if (!pixels || !pixels->initWithFile(picture, false)) return nullptr; // logged
    applyColorKey(*pixels, key);
    return cache->addImage(pixels, cacheKey);
}

bool TMXTiledMap::readLayers(const pugi::xml_node& parent, const GroupState& group, int depth,
                             const std::string& nameForLog)
{
    // The map itself is depth 0, so 64 nested groups are accepted and the 65th fails the load.
    if (depth > kMaxGroupDepth) {
        logDebug("TMXTiledMap::readLayers", "groups nested too deep in " + nameForLog, depth);
        return false;
    }
    for (const pugi::xml_node child : parent.children()) {
        // Names not handled here, such as "tileset" and "properties", are passed over without a
        // message.
        const std::string name = child.name();
        if (name == "layer") {
            if (!readLayer(child, group, nameForLog)) return false;
        } else if (name == "imagelayer" || name == "objectgroup") {
            m_unread.insert(name == "imagelayer" ? "image layers are not drawn"
                                                 : "object groups are not read");
        } else if (name == "group") {
            GroupState inner;
            // Offsets add up from group to group, with y negated to point upwards.
            inner.offset = group.offset + Vec2(child.attribute("offsetx").as_float(0.0f),
                                               -child.attribute("offsety").as_float(0.0f));
            // Opacities multiply: a group at 0.5 inside another at 0.5 passes 0.25 to its layers.
            inner.opacity =
                group.opacity * std::clamp(child.attribute("opacity").as_float(1.0f), 0.0f, 1.0f);
            // A hidden outer group hides everything inside it, whatever the inner elements say.
            inner.visible = group.visible && child.attribute("visible").as_int(1) != 0;
            if (!readLayers(child, inner, depth + 1, nameForLog)) return false;
        }
    }
    return true;
}

bool TMXTiledMap::readLayer(const pugi::xml_node& node, const GroupState& group,
                            const std::string& nameForLog)
{
    Layer layer;
    layer.name = node.attribute("name").as_string();
    layer.width = node.attribute("width").as_int(static_cast<int>(m_mapSize.width));
    layer.height = node.attribute("height").as_int(static_cast<int>(m_mapSize.height));
    // Group and layer visibility are merged into one flag, so a later setLayerVisible(name, true)
    // also shows a layer that only its group had hidden.
    layer.visible = group.visible && node.attribute("visible").as_int(1) != 0;
    layer.opacity =
        group.opacity * std::clamp(node.attribute("opacity").as_float(1.0f), 0.0f, 1.0f);
    layer.offset = group.offset + Vec2(node.attribute("offsetx").as_float(0.0f),
                                       -node.attribute("offsety").as_float(0.0f));
    if (layer.width <= 0 || layer.height <= 0 ||
        static_cast<long long>(layer.width) * layer.height > kMaxCells) {
        logDebug("TMXTiledMap::readLayer", "bad size of layer " + layer.name + " in " + nameForLog);
        return false;
    }
    const size_t cells = static_cast<size_t>(layer.width) * layer.height;

    const pugi::xml_node data = node.child("data");
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    bool ok = true;
    if (encoding == "csv") {
        ok = parseCsv(data.child_value(), layer.gids);
    } else if (encoding == "base64") {
        std::vector<uint8_t> bytes;
        ok = EncodedData::decodeBase64(data.child_value(), bytes);
        if (ok && (compression == "zlib" || compression == "gzip")) {
            std::vector<uint8_t> inflated;
            // Each cell takes four bytes, so cells * 4 is the size of the complete layer.
            ok = EncodedData::inflate(bytes.data(), bytes.size(), inflated, cells * 4);
            // After the swap, `bytes` holds raw cell data whether or not it was compressed, and
            // one loop below serves both cases.
            bytes.swap(inflated);
        } else if (ok && !compression.empty()) {
            logDebug("TMXTiledMap::readLayer",
                     "unsupported compression " + compression + " in " + nameForLog);
            return false;
        }
        // Little-endian 32-bit gids.
        for (size_t i = 0; ok && i + 3 < bytes.size(); i += 4) {
            // The bytes are combined by shifts, so the result does not depend on the machine's
            // byte order: 05 00 00 80 becomes 0x80000005, tile 5 flipped horizontally.
            layer.gids.push_back(static_cast<uint32_t>(bytes[i]) |
                                 (static_cast<uint32_t>(bytes[i + 1]) << 8) |
                                 (static_cast<uint32_t>(bytes[i + 2]) << 16) |
                                 (static_cast<uint32_t>(bytes[i + 3]) << 24));
        }
    } else if (encoding.empty()) {
        // A tile element without a gid still counts as a cell, an empty one.
        for (const pugi::xml_node tile : data.children("tile"))
            layer.gids.push_back(tile.attribute("gid").as_uint(0));
    } else {
        logDebug("TMXTiledMap::readLayer", "unknown encoding " + encoding + " in " + nameForLog);
        return false;
    }
    // The exact count is an invariant for the rest of the class: buildQuads and getTileGIDAt index
    // gids by row * width + column without checking the vector's size. A layer with no data
    // element also ends here, with zero cells.
    if (!ok || layer.gids.size() != cells) {
        logDebug("TMXTiledMap::readLayer",
                 "broken data of layer " + layer.name + " in " + nameForLog,
                 static_cast<int>(layer.gids.size()));
        return false;
    }
    m_layers.push_back(std::move(layer));
    return true;
}

// ---------------------------------------------------------------------------------------
int TMXTiledMap::tilesetFor(uint32_t gid) const
{
    // Tilesets are in ascending order, so the last match is the one that owns the gid. With first
    // gids 1 and 101, gid 100 gives index 0 and gid 101 gives index 1. The result is -1 when the
    // gid lies below every first gid or no tileset was loaded.
    int found = -1;
    for (size_t i = 0; i < m_tilesets.size(); ++i) {
        if (m_tilesets[i].firstGid <= gid) found = static_cast<int>(i);
    }
    return found;
}

void TMXTiledMap::buildQuads(Layer& layer)
{
    layer.batches.clear();
    for (int row = 0; row < layer.height; ++row) {
        for (int column = 0; column < layer.width; ++column) {
            // The raw value keeps its flip bits for sourceCorner; the masked id is what finds the
            // tile.
            const uint32_t gid = layer.gids[static_cast<size_t>(row) * layer.width + column];
            const uint32_t id = gid & kGidMask;
            if (id == 0) continue;
            const int index = tilesetFor(id);
            if (index < 0) continue;
            const Tileset& tileset = m_tilesets[static_cast<size_t>(index)];
            // Tiles are numbered row by row in the picture. Gid 110 in a tileset starting at 101
            // with 8 columns is local tile 9, so column 1 and row 1; with margin 1, spacing 2 and
            // tiles of 32, its left edge is at 1 + 1 * 34 = 35 pixels.
            const uint32_t local = id - tileset.firstGid;
            const int tx = static_cast<int>(local % static_cast<uint32_t>(tileset.columns));
            const int ty = static_cast<int>(local / static_cast<uint32_t>(tileset.columns));
            const float textureWidth = static_cast<float>(tileset.texture->getPixelsWide());
            const float textureHeight = static_cast<float>(tileset.texture->getPixelsHigh());
            // In 64 bits: sizes and gids come from the file, and their products pass an int.
            const float px = static_cast<float>(
                tileset.margin + tx * (static_cast<int64_t>(tileset.tileWidth) + tileset.spacing));
            const float py = static_cast<float>(
                tileset.margin + ty * (static_cast<int64_t>(tileset.tileHeight) + tileset.spacing));
            const float w = static_cast<float>(tileset.tileWidth);
            const float h = static_cast<float>(tileset.tileHeight);
            // A gid beyond the tiles the picture really holds leaves its cell undrawn, though
            // getTileGIDAt still reports it.
            if (px + w > textureWidth || py + h > textureHeight) continue; // past the picture

            // The picture's corners tl, tr, bl, br; v grows downwards in the picture.
            const Tex2F uv[4] = {{px / textureWidth, py / textureHeight},
                                 {(px + w) / textureWidth, py / textureHeight},
                                 {px / textureWidth, (py + h) / textureHeight},
                                 {(px + w) / textureWidth, (py + h) / textureHeight}};
            // A tile sits on the bottom-left corner of its cell; row 0 is the top row.
            const float x = static_cast<float>(column) * m_tileSize.width + layer.offset.x +
                            tileset.tileOffset.x;
            // Rows count from the top but y grows upwards, so the row is inverted: in a layer 15
            // rows high with tiles of 32, row 0 starts at 14 * 32 = 448. Tiles taller than the
            // cell reach into the rows above.
            const float y = static_cast<float>(layer.height - 1 - row) * m_tileSize.height +
                            layer.offset.y + tileset.tileOffset.y;
            V3F_C4B_T2F_Quad quad;
            quad.tl.vertices = {x, y + h, 0.0f};
            quad.tr.vertices = {x + w, y + h, 0.0f};
            quad.bl.vertices = {x, y, 0.0f};
            quad.br.vertices = {x + w, y, 0.0f};
            // Flips leave the vertices where they are and only change which picture corner each
            // one samples.
            quad.tl.texCoords = uv[sourceCorner(0, gid)];
            quad.tr.texCoords = uv[sourceCorner(1, gid)];
            quad.bl.texCoords = uv[sourceCorner(2, gid)];
            quad.br.texCoords = uv[sourceCorner(3, gid)];

            // Batches appear in the order their tilesets are first met in the layer. That is also
            // their drawing order, so where oversized tiles of different tilesets overlap, the
            // batch decides which is on top, not the row.
            auto batch =
                std::find_if(layer.batches.begin(), layer.batches.end(), [index](const Batch& b) {
                    return b.tileset == static_cast<size_t>(index);
                });
            if (batch == layer.batches.end()) {
                layer.batches.emplace_back();
                layer.batches.back().tileset = static_cast<size_t>(index);
                // emplace_back may have moved the vector's storage, so the iterator is taken
                // afresh.
                batch = layer.batches.end() - 1;
            }
            batch->quads.push_back(quad);
        }
    }
}

// ---------------------------------------------------------------------------------------
std::vector<std::string> TMXTiledMap::getLayerNames() const
{
    std::vector<std::string> names;
    for (const Layer& layer : m_layers)
        names.push_back(layer.name);
    return names;
}

uint32_t TMXTiledMap::getTileGIDAt(const std::string& layerName, int column, int row) const
{
    for (const Layer& layer : m_layers) {
        // With duplicate layer names, the first one answers; setLayerVisible, by contrast, changes
        // each layer of that name.
        if (layer.name != layerName) continue;
        if (column < 0 || row < 0 || column >= layer.width || row >= layer.height) return 0;
        return layer.gids[static_cast<size_t>(row) * layer.width + column] & kGidMask;
    }
    return 0;
}

void TMXTiledMap::setLayerVisible(const std::string& layerName, bool visible)
{
    for (Layer& layer : m_layers) {
        if (layer.name == layerName) layer.visible = visible;
    }
}

std::string TMXTiledMap::getProperty(const std::string& name) const
{
    auto found = m_properties.find(name);
    return found == m_properties.end() ? std::string() : found->second;
}

Color4B TMXTiledMap::vertexColor(const Layer& layer, const Tileset& tileset) const
{
    const Color3B& color = getDisplayedColor();
    // The node's displayed opacity and the layer's combined opacity multiply into one alpha.
    const float a = static_cast<float>(getDisplayedOpacity()) / 255.0f * layer.opacity;
    // Premultiplied textures need the colour scaled by alpha as well. White at half opacity
    // becomes (128, 128, 128, 128) for them and (255, 255, 255, 128) for others. This has to agree
    // with the blend function chosen in draw().
    const float k = tileset.texture->hasPremultipliedAlpha() ? a : 1.0f;
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(color.r / 255.0f * k), byte(color.g / 255.0f * k), byte(color.b / 255.0f * k),
            byte(a)};
}

void TMXTiledMap::updateColor()
{
    for (Layer& layer : m_layers) {
        for (Batch& batch : layer.batches) {
            // One colour serves the whole batch, since it depends only on the node, the layer and
            // the batch's texture. It is worked out per batch because tilesets of one layer can
            // differ in premultiplication.
            const Color4B color = vertexColor(layer, m_tilesets[batch.tileset]);
            for (V3F_C4B_T2F_Quad& quad : batch.quads) {
                quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
            }
        }
    }
}

void TMXTiledMap::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    for (Layer& layer : m_layers) {
        // Hidden layers keep their quads and still get colour updates, so showing one again needs
        // no rebuild.
        if (!layer.visible) continue;
        for (Batch& batch : layer.batches) {
            if (batch.quads.empty()) continue;
            Texture2D* texture = m_tilesets[batch.tileset].texture;
            const BlendFunc blend = texture->hasPremultipliedAlpha()
                                        ? BlendFunc::ALPHA_PREMULTIPLIED
                                        : BlendFunc::ALPHA_NON_PREMULTIPLIED;
            // The command gets a pointer into the batch's quad vector, and the renderer gets the
            // command stored in that batch. Code that resizes the quads or batches after loading
            // must not do so while a submitted command is still waiting to be drawn.
            batch.command.init(getGlobalZOrder(), texture, getProgramState(), blend,
                               batch.quads.data(), batch.quads.size(), transform, flags);
            renderer->addCommand(batch.command);
        }
    }
}

} // namespace engine
