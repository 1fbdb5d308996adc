#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/QuadCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace pugi {
class xml_node;
}

namespace engine {

class Texture2D;

// A tile map read from an orthogonal TMX file: tile layers whose data is CSV, base64, or
// base64 of a zlib or gzip stream (or plain <tile gid> elements), drawn with the tilesets'
// pictures (embedded tilesets, or external ".tsx" files, each beside the file naming it).
// Tile (0, 0) is the top-left one; the map's content size is its tiles times the tile
// size, anchor (0, 0). Flipped tiles (the three high bits of a gid) are drawn flipped; the
// fourth bit, the hexagonal maps' 120-degree turn, means nothing on an orthogonal map and
// is masked off. A tileset's <tileoffset> moves its tiles, and its picture's "trans"
// colour is drawn transparent. Layers inside <group> elements are read in file order, with
// the groups' offsets added and their opacity and visibility applied. Isometric, staggered
// and hexagonal maps are refused (one diagnostic line); object groups, image layers and
// animations are not read (one line for each kind a map has). Each layer draws as one command per
// tileset it uses, in the file's order.
class TMXTiledMap : public Node {
public:
    // Null (one diagnostic line) when the file is missing, broken or not orthogonal.
    static TMXTiledMap* create(const std::string& tmxFile);

    [[nodiscard]] bool initWithTMXFile(const std::string& tmxFile);

    [[nodiscard]] Size getMapSize() const { return m_mapSize; }   // tiles
    [[nodiscard]] Size getTileSize() const { return m_tileSize; } // units
    [[nodiscard]] std::vector<std::string> getLayerNames() const;
    // The tile's gid without the flip bits; 0 for an empty cell, an unknown layer or a cell
    // outside the map. Columns count from the left, rows from the top.
    [[nodiscard]] uint32_t getTileGIDAt(const std::string& layerName, int column, int row) const;
    void setLayerVisible(const std::string& layerName, bool visible);
    // A map property ("" when absent).
    [[nodiscard]] std::string getProperty(const std::string& name) const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateColor() override;

    static constexpr uint32_t kFlippedHorizontally = 0x80000000u;
    static constexpr uint32_t kFlippedVertically = 0x40000000u;
    static constexpr uint32_t kFlippedDiagonally = 0x20000000u;
    static constexpr uint32_t kRotatedHexagonal120 = 0x10000000u;
    static constexpr uint32_t kGidMask = 0x0FFFFFFFu;

protected:
    TMXTiledMap() = default;
    ~TMXTiledMap() override;

private:
    struct Tileset {
        uint32_t firstGid = 1;
        int tileWidth = 0;
        int tileHeight = 0;
        int spacing = 0;
        int margin = 0;
        int columns = 0;
        Vec2 tileOffset;              // units, y up
        Texture2D* texture = nullptr; // retained
    };
    struct Batch { // the quads of one layer drawn with one tileset
        size_t tileset = 0;
        std::vector<V3F_C4B_T2F_Quad> quads;
        QuadCommand command;
    };
    struct Layer {
        std::string name;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> gids; // row by row from the top, flip bits kept
        bool visible = true;
        float opacity = 1.0f;
        Vec2 offset; // units, y up
        std::vector<Batch> batches;
    };

    // What a <group> passes on to the layers inside it.
    struct GroupState {
        Vec2 offset; // units, y up
        float opacity = 1.0f;
        bool visible = true;
    };

    void readTileset(const pugi::xml_node& node, const std::string& folder,
                     const std::string& nameForLog);
    [[nodiscard]] Texture2D* loadTilesetPicture(const pugi::xml_node& image,
                                                const std::string& folder,
                                                const std::string& nameForLog);
    // The layers and groups among the children of `parent`, in file order.
    [[nodiscard]] bool readLayers(const pugi::xml_node& parent, const GroupState& group, int depth,
                                  const std::string& nameForLog);
    [[nodiscard]] bool readLayer(const pugi::xml_node& node, const GroupState& group,
                                 const std::string& nameForLog);
    [[nodiscard]] int tilesetFor(uint32_t gid) const;
    void buildQuads(Layer& layer);
    [[nodiscard]] Color4B vertexColor(const Layer& layer, const Tileset& tileset) const;

    Size m_mapSize;
    Size m_tileSize;
    std::vector<Tileset> m_tilesets; // by ascending first gid
    std::vector<Layer> m_layers;     // in drawing order
    std::unordered_map<std::string, std::string> m_properties;
    std::set<std::string> m_unread; // what the file has that is not drawn: one line each
};

} // namespace engine
