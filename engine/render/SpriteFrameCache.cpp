/*
 * Loads sprite sheets and hands out their frames by name. The file loaders read a property list
 * and find its texture, then addFrames decodes each entry with readFrame and stores it through
 * addSpriteFrame. Two maps carry the state: one owns a reference per stored name, the other
 * remembers which names each list brought in. Removal by list works through the second map, while
 * removal by texture or by use scans the first.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Created on the first getInstance call. After destroyInstance the next call makes a new, empty
// cache, so pointers kept from before must not be used.
SpriteFrameCache* s_instance = nullptr;

// The numbers of "{{x,y},{w,h}}" or "{x,y}" in order; false unless there are exactly `count`.
bool parseNumbers(const std::string& text, float* out, int count)
{
    int found = 0;
    const char* p = text.c_str();
    while (*p) {
        // The cast matters because std::isspace is undefined for negative char values, which bytes
        // outside ASCII can be.
        if (*p == '{' || *p == '}' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        const double value = std::strtod(p, &end);
        // end == p means that no number starts here. The count test comes before the store, so a
        // surplus number fails instead of writing past `out`.
        if (end == p || found == count || !std::isfinite(value)) return false;
        out[found++] = static_cast<float>(value);
        p = end;
    }
    return found == count;
}

bool parseRect(const Value& value, Rect& rect)
{
    float n[4];
    if (!parseNumbers(value.asString(), n, 4)) return false;
    rect = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

bool parsePoint(const Value& value, Vec2& point)
{
    float n[2];
    if (!parseNumbers(value.asString(), n, 2)) return false;
    point = Vec2(n[0], n[1]);
    return true;
}

bool parseSize(const Value& value, Size& size)
{
    float n[2];
    if (!parseNumbers(value.asString(), n, 2)) return false;
    size = Size(n[0], n[1]);
    return true;
}

// A missing key yields the shared Value::Null, so lookups can be chained without checks. The
// result refers into the map, which must outlive it.
const Value& field(const ValueMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? Value::Null : found->second;
}

// One frame entry in a form independent of the list's format. Fields that a format does not carry
// keep their defaults, such as no aliases before format 3.
struct FrameFields {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Translates one entry by the list's format. On false `out` may be half filled and has to be
// dropped, as addFrames does.
bool readFrame(const ValueMap& frame, int format, FrameFields& out)
{
    switch (format) {
    case 0:
        out.rect = Rect(field(frame, "x").asFloat(), field(frame, "y").asFloat(),
                        field(frame, "width").asFloat(), field(frame, "height").asFloat());
        out.offset = Vec2(field(frame, "offsetX").asFloat(), field(frame, "offsetY").asFloat());
        // The original size loses its sign here, whereas a negative rectangle size makes the frame
        // broken.
        out.originalSize = Size(std::fabs(field(frame, "originalWidth").asFloat()),
                                std::fabs(field(frame, "originalHeight").asFloat()));
        return out.rect.size.width >= 0.0f && out.rect.size.height >= 0.0f;
    case 1:
    case 2:
        out.rotated = format == 2 && field(frame, "rotated").asBool();
        // Only the syntax is checked for the string formats; a negative size passes here and is
        // refused later by SpriteFrame::init.
        return parseRect(field(frame, "frame"), out.rect) &&
               parsePoint(field(frame, "offset"), out.offset) &&
               parseSize(field(frame, "sourceSize"), out.originalSize);
    case 3:
        out.rotated = field(frame, "textureRotated").asBool();
        for (const Value& alias : field(frame, "aliases").asValueVector())
            out.aliases.push_back(alias.asString());
        return parseRect(field(frame, "textureRect"), out.rect) &&
               parsePoint(field(frame, "spriteOffset"), out.offset) &&
               parseSize(field(frame, "spriteSourceSize"), out.originalSize);
    default:
        return false;
    }
}

// Keeps the trailing slash so a file name can be appended directly: "ui/hero.plist" gives "ui/",
// and "hero.plist" gives an empty string.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, not to an extension: "v1.2/hero" becomes
    // "v1.2/hero.png", while "ui/hero.plist" becomes "ui/hero.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".png";
    return path.substr(0, dot) + ".png";
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache()
{
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dictionary.empty()) return false; // FileUtils said why
    std::string textureFile;
    const ValueMap& metadata = field(dictionary, "metadata").asValueMap();
    const std::string named = field(metadata, "textureFileName").asString();
    // The named picture is taken relative to the list's folder: "ui/hero.plist" naming "sheet.png"
    // loads "ui/sheet.png".
    textureFile = named.empty() ? withPngExtension(plist) : folderOf(plist) + named;
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        logDebug("SpriteFrameCache::addSpriteFramesWithFile", "no sheet picture for " + plist);
        return false;
    }
    std::vector<std::string> names;
    if (!addFrames(dictionary, texture, &names)) return false;
    // Recorded only after addFrames succeeds, so a failed load does not count as loaded. Loading
    // the same list again replaces its record.
    m_fileFrames[plist] = std::move(names);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile)
{
    // The picture comes first; without it the list is not even read.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        logDebug("SpriteFrameCache::addSpriteFramesWithFile", "no sheet picture for " + plist);
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (dictionary.empty()) return false;
    std::vector<std::string> names;
    if (!addFrames(dictionary, texture, &names)) return false;
    m_fileFrames[plist] = std::move(names);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    // With no names collected, these frames belong to no list: removeSpriteFramesFromFile cannot
    // reach them, and they go by name, by texture, when unused or with everything.
    return addFrames(dictionary, texture, nullptr);
}

bool SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture,
                                 std::vector<std::string>* names)
{
    const auto frames = dictionary.find("frames");
    if (frames == dictionary.end() || frames->second.getType() != Value::Type::Map) {
        logDebug("SpriteFrameCache::addSpriteFrames", "no frames dictionary");
        return false;
    }
    const int format = field(field(dictionary, "metadata").asValueMap(), "format").asInt();
    // Checked before the loop, so an unknown format leaves the cache unchanged.
    if (format < 0 || format > 3) {
        logDebug("SpriteFrameCache::addSpriteFrames", "unknown format", format);
        return false;
    }
    for (const auto& entry : frames->second.asValueMap()) {
        FrameFields fields;
        if (entry.second.getType() != Value::Type::Map ||
            !readFrame(entry.second.asValueMap(), format, fields)) {
            logDebug("SpriteFrameCache::addSpriteFrames", "broken frame " + entry.first);
            // One broken entry does not stop the rest, so a true result means that the list was
            // understood, not that every frame was stored.
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, fields.rect, fields.rotated,
                                                 fields.offset, fields.originalSize);
        if (!frame) continue;
        addSpriteFrame(frame, entry.first);
        if (names) names->push_back(entry.first);
        for (const std::string& alias : fields.aliases) {
            // An alias is the same frame object under another name, and each name holds its own
            // reference. removeUnusedSpriteFrames depends on that count.
            addSpriteFrame(frame, alias);
            if (names) names->push_back(alias);
        }
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    // A new name starts as a null slot. Taking the slot by reference lets assignRetained update
    // the map entry itself.
    SpriteFrame*& slot = m_frames[name];
    assignRetained(slot, frame);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return m_fileFrames.find(plist) != m_fileFrames.end();
}

// The frame is not retained for the caller, so removing it from the cache may destroy it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    const auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    const auto found = m_frames.find(name);
    if (found == m_frames.end()) return;
    found->second->release();
    m_frames.erase(found);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    const auto found = m_fileFrames.find(plist);
    if (found == m_fileFrames.end()) return;
    // Names that are already gone are skipped by removeSpriteFrameByName, so earlier removals do
    // no harm.
    for (const std::string& name : found->second)
        removeSpriteFrameByName(name);
    m_fileFrames.erase(found);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture)
{
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second->getTexture() == texture) {
            it->second->release();
            // erase returns the next valid iterator, so only the other branch advances.
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    // A frame under several names (aliases) is unused when the cache holds every reference.
    std::unordered_map<SpriteFrame*, unsigned> held;
    for (const auto& entry : m_frames)
        ++held[entry.second];
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        SpriteFrame* frame = it->second;
        unsigned& count = held[frame];
        // Example: a frame under two names with two references matches, loses one name and drops
        // to 1 and 1, then matches again at its second name. One outside reference makes it 3
        // against 2, and both names stay.
        if (frame->getReferenceCount() == count) {
            it = m_frames.erase(it);
            // The count must fall together with the reference, or the remaining aliases would no
            // longer match.
            --count;
            frame->release();
        } else {
            ++it;
        }
    }
    // Lists whose frames are all gone may be loaded again.
    for (auto it = m_fileFrames.begin(); it != m_fileFrames.end();) {
        bool anyLeft = false;
        for (const std::string& name : it->second)
            anyLeft = anyLeft || m_frames.count(name) > 0;
        it = anyLeft ? std::next(it) : m_fileFrames.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    // The map is emptied before any release, so code run by a frame's destruction finds no entry
    // pointing to a dying frame. The clear is needed because a moved-from map has unspecified
    // contents.
    auto frames = std::move(m_frames);
    m_frames.clear();
    for (auto& entry : frames)
        entry.second->release();
    m_fileFrames.clear();
}

} // namespace engine
