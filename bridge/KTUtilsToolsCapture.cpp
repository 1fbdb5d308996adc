// Screen capture and the last screenshot: taking it, saving it, and saving it to the album.
#include "bridge/KTUtils.h"

#include <cctype>
#include <cmath>
#include <string>

#include "bridge/JavaTransportCodes.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Capture.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"

namespace {

constexpr const char* kScreenShotName = "screenshot";

std::string trimmed(const std::string& text)
{
    // The two ends move towards each other and stop when they meet, so text of nothing but white
    // space gives "". The casts matter because isspace is undefined for negative char values.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

bool hasPngExtension(const std::string& path)
{
    // Keeps the subtraction below from wrapping round for short paths. The comparison ignores
    // case, so ".PNG" counts too.
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png";
}

// Colour divided by alpha / 255, truncating; fully transparent pixels stay as they are.
void unblendPixels(engine::Image* image)
{
    uint8_t* pixel = image->getData();
    // Four bytes a pixel, with alpha last.
    const size_t count = image->getDataLength() / 4;
    for (size_t i = 0; i < count; ++i, pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 0) continue;
        for (int c = 0; c < 3; ++c) {
            // A value of 64 at alpha 128 becomes 16320 / 128 = 127. A colour above its alpha would
            // leave the byte range, such as 200 at alpha 100 giving 510, and is held at 255.
            const unsigned value = pixel[c] * 255u / alpha;
            pixel[c] = static_cast<uint8_t>(value > 255u ? 255u : value);
        }
    }
}

// The picture as it goes to a file: straight colours when unblended, opaque when the alpha
// channel is dropped. Null means the image itself can be written.
engine::Image* preparedCopy(const engine::Image* image, bool dropAlpha, bool unblendAlpha)
{
    if (!dropAlpha && !unblendAlpha) return nullptr;
    // The changes below go to this second image, as the source is const and still serves later
    // saves.
    engine::Image* copy = engine::Image::createWithRawData(image->getWidth(), image->getHeight(),
                                                           image->getData(),
                                                           image->hasPremultipliedAlpha());
    if (!copy) return nullptr;
    // Must come before the alpha is overwritten: the division needs the original alpha, and with
    // 255 everywhere it would change nothing.
    if (unblendAlpha) {
        unblendPixels(copy);
        copy->setPremultipliedAlpha(false);
    }
    if (dropAlpha) {
        // Written as they are: premultiplied colours are the picture over black.
        copy->setPremultipliedAlpha(false);
        uint8_t* pixel = copy->getData();
        for (size_t i = 3; i < copy->getDataLength(); i += 4) pixel[i] = 255;
    }
    return copy;
}

} // namespace

// These three values describe a capture only while captureNode is drawing; outside it they are
// false, false and zero.
bool KTUtils::s_isCaptureScreen = false;
bool KTUtils::s_isCaptureScreenFrameSize = false;
engine::Vec2 KTUtils::s_isCaptureScreenOffset;
// Holds one reference, given back by releaseLastScreenShot. At most one of this image and the file
// name below is set, since both ways of taking a screenshot release the previous one first.
engine::Image* KTUtils::s_lastScreenShotImage = nullptr;
std::string KTUtils::s_lastScreenShotFile;

// ---------------------------------------------------------------------------------------
engine::Texture2D* KTUtils::captureScreen(engine::Node* node, const engine::Rect& area,
                                          bool frameSize)
{
    if (!node) return nullptr;
    const engine::Director* director = engine::Director::getInstance();
    // A width of 0 stands for the visible area. This resolved region serves the offset only;
    // captureNode gets the area as it was passed.
    const engine::Rect region = area.size.width == 0.0f ? director->getVisibleRect() : area;
    const engine::Vec2 scale = frameSize ? engine::Vec2(director->getScaleX(), director->getScaleY())
                                         : engine::Vec2(1.0f, 1.0f);
    // Nodes that draw differently while captured read these during the drawing.
    s_isCaptureScreen = true;
    s_isCaptureScreenFrameSize = frameSize;
    // Moves the corner of the region to the origin, in output pixels: an origin of (100, 50) at
    // scale 2 gives (-200, -100).
    s_isCaptureScreenOffset = engine::Vec2(-region.origin.x * scale.x, -region.origin.y * scale.y);
    engine::Image* image = engine::Capture::captureNode(node, area, frameSize);
    // Reset before the result is checked, so a failed capture does not leave nodes in capture
    // mode.
    s_isCaptureScreen = false;
    s_isCaptureScreenFrameSize = false;
    s_isCaptureScreenOffset = engine::Vec2();
    if (!image) {
        engine::logDebug("KTUtils::captureScreen", "nothing captured; the last screenshot stays");
        return nullptr;
    }
    // adoptLastScreenShot takes over one reference and does not add its own, so it has to be added
    // here.
    image->retain();
    return adoptLastScreenShot(image);
}

engine::Texture2D* KTUtils::captureScreen(engine::Node* node, bool frameSize)
{
    return captureScreen(node, engine::Rect::ZERO, frameSize);
}

engine::Texture2D* KTUtils::captureScreenFromRender(engine::RenderTexture* renderTexture)
{
    if (!renderTexture) return nullptr;
    engine::Image* image = renderTexture->newImage(true);
    if (!image) {
        engine::logDebug("KTUtils::captureScreenFromRender", "no picture; the last screenshot stays");
        return nullptr;
    }
    // No retain here, unlike in captureScreen: the reference from newImage is passed on as it is.
    return adoptLastScreenShot(image);
}

engine::Texture2D* KTUtils::captureScreenFromFile(const char* path)
{
    // The previous screenshot goes before the file is tried, so a failed load leaves none at all,
    // while a failed capture keeps the old one.
    releaseLastScreenShot();
    const std::string file = path ? path : "";
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
    // Remembered only when the load worked, so the save methods never start from a file that gave
    // no texture.
    if (texture) s_lastScreenShotFile = file;
    return texture;
}

engine::Texture2D* KTUtils::adoptLastScreenShot(engine::Image* image)
{
    // The release must come first: it removes the texture under kLastScreenShotKey, the same key
    // the new one is added under. The other way round it would take away the new texture.
    releaseLastScreenShot();
    s_lastScreenShotImage = image;
    return engine::TextureCache::getInstance()->addImage(image, kLastScreenShotKey);
}

engine::Texture2D* KTUtils::getLastScreenShotTexture()
{
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (s_lastScreenShotImage) return cache->getTextureForKey(kLastScreenShotKey);
    if (!s_lastScreenShotFile.empty()) return cache->getTextureForKey(s_lastScreenShotFile);
    return nullptr;
}

engine::Image* KTUtils::getLastScreenShotImage()
{
    return s_lastScreenShotImage;
}

void KTUtils::releaseLastScreenShot()
{
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (s_lastScreenShotImage) {
        // Gives back the reference taken over in adoptLastScreenShot; the pointer is then cleared
        // so it cannot be released twice.
        s_lastScreenShotImage->release();
        s_lastScreenShotImage = nullptr;
    }
    cache->removeTextureForKey(kLastScreenShotKey);
    if (!s_lastScreenShotFile.empty()) {
        const std::string fullPath =
            engine::FileUtils::getInstance()->fullPathForFilename(s_lastScreenShotFile);
        // The texture is looked for under its full path, or under the name as given when no full
        // path is found.
        cache->removeTextureForKey(fullPath.empty() ? s_lastScreenShotFile : fullPath);
        s_lastScreenShotFile.clear();
    }
}

// ---------------------------------------------------------------------------------------
bool KTUtils::saveLastScreenShot(const char* path, bool jpg, bool unblendAlpha)
{
    const std::string target = path ? path : "";
    if (target.empty()) return false;
    if (s_lastScreenShotImage) {
        // JPEG has no alpha anyway; a PNG written for a JPEG request is made opaque too.
        const bool dropAlpha = jpg && hasPngExtension(target);
        engine::Image* copy = preparedCopy(s_lastScreenShotImage, dropAlpha, unblendAlpha);
        const engine::Image* image = copy ? copy : s_lastScreenShotImage;
        return image->saveToFile(target);
    }
    if (!s_lastScreenShotFile.empty()) {
        // A PNG source has to be decoded and written again for a JPEG request. In the other cases
        // the file is copied byte for byte, and unblendAlpha plays no part for a screenshot from a
        // file.
        if (jpg && hasPngExtension(s_lastScreenShotFile)) {
            engine::Image* image = engine::Image::createWithFile(s_lastScreenShotFile);
            return image && image->saveToFile(target);
        }
        return engine::FileUtils::getInstance()->copyFile(s_lastScreenShotFile, target);
    }
    return false;
}

std::string KTUtils::saveLastScreenShot(bool jpg, bool unblendAlpha)
{
    const std::string folder = getTemporaryFolderPath();
    // Without a folder the name would land wherever the program happens to run.
    if (folder.empty()) {
        engine::logDebug("KTUtils::saveLastScreenShot", "no temporary folder");
        return "";
    }
    // The name is fixed, so each save replaces the previous one of the same format. No separator
    // is added, so the folder has to end with one.
    const std::string path = folder + kScreenShotName + (jpg ? ".jpg" : ".png");
    if (!saveLastScreenShot(path.c_str(), jpg, unblendAlpha)) {
        engine::logDebug("KTUtils::saveLastScreenShot", "nothing written to " + path);
        return "";
    }
    return path;
}

void KTUtils::saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unblendAlpha)
{
    std::string folder = trimmed(callaction_retstr(JavaAction::kAlbumFolder, name));
    if (folder.empty()) {
        engine::logDebug("KTUtils::saveLastScreenShotToSystemAlbum", "no album folder");
        return;
    }
    // The path is built by plain joining, so the separator is added when Java's answer lacks it.
    if (folder.back() != '/') folder += "/";
    std::string baseName = name ? name : "";
    // A slash would turn part of the name into a folder: "a/b" becomes "ab". The time added below
    // keeps saves in different seconds apart.
    replaceAll(baseName, "/", "");
    const std::string path = folder + baseName + getSystemYMDHMS() + (jpg ? ".jpg" : ".png");
    if (!saveLastScreenShot(path.c_str(), jpg, unblendAlpha)) {
        engine::logDebug("KTUtils::saveLastScreenShotToSystemAlbum", "nothing written to " + path);
        return;
    }
    // Java hears of the picture only once the file is written, first with its path and then with
    // the closing message.
    callaction_void(JavaAction::kAlbumPicture, path.c_str());
    callaction_void(JavaAction::kAlbumSaved, "");
}
