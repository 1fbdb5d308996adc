#pragma once

#include <memory>
#include <string>

namespace skeleton {

class Atlas;
class Attachment;
class RegionAttachment;

// A one-region atlas made in memory to show a picture (a texture chosen at run time) in a
// slot: its text, and the region attachment made from it through an atlas loader.
class SlotTextureAtlas {
public:
    static constexpr const char* kRegionName = "ktattachment";

    // The atlas text for one page of `width` x `height` pixels holding one region of that
    // size, named kRegionName. No "size:" line: the page takes its texture's size when bound.
    // With `flipY` the picture is shown upside down (orig and offset heights negative), for
    // pictures read back from a render target. Any page name length is fine.
    static std::string buildText(const std::string& pageName, const std::string& format,
                                 float width, float height, bool flipY);

    // The region attachment named kRegionName for the atlas's region of that name. When
    // `geometryFrom` is a region attachment, its position, scale, rotation and size are
    // copied, so the picture fills the box of the one it replaces; else the attachment is
    // the region's own size. Null, with `error` set, when the atlas has no such region.
    static std::unique_ptr<RegionAttachment> createAttachment(std::shared_ptr<const Atlas> atlas,
                                                              const Attachment* geometryFrom,
                                                              std::string* error);
};

} // namespace skeleton
