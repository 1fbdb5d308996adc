/*
 * Writes a one-region atlas as text and makes a region attachment from an atlas through a loader.
 * Both halves meet at kRegionName: the name written into the text is the one asked for later.
 */
#include "skeleton/SlotTextureAtlas.h"

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/RegionAttachment.h"

#include <charconv>

namespace skeleton {

namespace {

// "%f" without the locale: six decimals and a point.
std::string fixed(float value)
{
    // The longest finite float takes 47 characters here (sign, 39 digits, point, six decimals), so
    // it fits.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    return std::string(buffer, end);
}

} // namespace

std::string SlotTextureAtlas::buildText(const std::string& pageName, const std::string& format,
                                        float width, float height, bool flipY)
{
    std::string text;
    text += "\n" + pageName + "\n";
    text += "format: " + format + "\n";
    text += "filter: Linear,Linear\nrepeat: none\n";
    text += std::string(kRegionName) + "\n";
    text += "  rotate: false\n  xy: 0, 0\n";
    text += "  size: " + fixed(width) + ", " + fixed(height) + "\n";
    // With a height of 64, flipping writes an orig height and an offset y of -64.000000, while the
    // size line stays positive.
    if (flipY) {
        text += "  orig: " + fixed(width) + ", " + fixed(-height) + "\n";
        text += "  offset: 0, " + fixed(-height) + "\n";
    } else {
        text += "  orig: " + fixed(width) + ", " + fixed(height) + "\n";
        text += "  offset: 0, 0\n";
    }
    text += "  index: -1\n";
    return text;
}

std::unique_ptr<RegionAttachment>
SlotTextureAtlas::createAttachment(std::shared_ptr<const Atlas> atlas,
                                   const Attachment* geometryFrom, std::string* error)
{
    AtlasAttachmentLoader loader(std::move(atlas));
    std::string message;
    std::unique_ptr<RegionAttachment> attachment =
        loader.newRegionAttachment(kRegionName, kRegionName, message);
    if (!attachment) {
        // The message is handed over only on failure; after a success `error` keeps whatever it
        // held before.
        if (error) *error = message;
        return nullptr;
    }
    if (geometryFrom) attachment->copyGeometryFrom(*geometryFrom);
    attachment->updateOffset();
    return attachment;
}

} // namespace skeleton
