#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// Sprite frames by name, from sprite-sheet property lists: a "frames" dictionary of frame
// dictionaries and a "metadata" dictionary whose "format" says the keys
//   0     x, y, width, height, offsetX, offsetY, originalWidth, originalHeight (numbers)
//   1, 2  frame "{{x,y},{w,h}}", offset "{x,y}", rotated (2 only), sourceSize "{w,h}"
//   3     textureRect, spriteOffset, textureRotated, spriteSourceSize, aliases
// Each frame is retained while the cache holds it. Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The sheet's picture is the metadata's "textureFileName" beside the list, or else the
    // list's own name with ".png". False (one diagnostic line) when list or picture is missing.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Frames already named keep their place; the new ones of the same name replace them.
    bool addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    [[nodiscard]] bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Null, quietly, when no frame has the name.
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Releases every frame that nothing but the cache references.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    bool addFrames(const ValueMap& dictionary, Texture2D* texture, std::vector<std::string>* names);

    std::unordered_map<std::string, SpriteFrame*> m_frames;                 // retained
    std::unordered_map<std::string, std::vector<std::string>> m_fileFrames; // list -> its frames
};

} // namespace engine
