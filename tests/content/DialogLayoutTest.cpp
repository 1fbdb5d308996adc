// The shared dialog layouts load with the names, tags and pictures the page base reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Sprite.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "tests/support/TestStage.h"

namespace {

// Loads each shared dialog layout from its JSON file on one small stage and checks what code later
// looks up by name: button sprites with a texture, the tag of the close node and, for photo
// frames, an opaque stencil centre. The table from layoutCases() drives the single test, so a new
// layout needs only a new row. A failed ASSERT ends the whole loop at that file, while a failed
// EXPECT lets the remaining files be checked.
constexpr int kTagClose = 3103;

struct LayoutCase {
    std::string file;
    std::vector<std::string> buttons; // clickable sprites with a picture
    bool hasPhotoArea;
};

const std::vector<LayoutCase>& layoutCases()
{
    static const std::vector<LayoutCase> cases = [] {
        std::vector<LayoutCase> out = {{"json/infoDialog.json", {"close", "contactUs", "rateUs"}, false}};
        for (const char* stem : {"json/photoFrame00", "json/bigPhotoFrame00"}) {
            // The path is stem, number and extension joined: "json/photoFrame00" with n = 2 gives
            // json/photoFrame002.json.
            for (int n = 1; n <= 3; ++n) {
                out.push_back({stem + std::to_string(n) + ".json", {"close", "email", "photos", "share"}, true});
            }
        }
        return out;
    }();
    return cases;
}

} // namespace

TEST(DialogLayouts, HoldTheNodesThePageBaseReads)
{
    test::TestStage stage(96, 170);
    for (const LayoutCase& c : layoutCases()) {
        KTLayerJson* layout = KTLayerJson::create(c.file);
        ASSERT_NE(layout, nullptr) << c.file;
        for (const std::string& name : c.buttons) {
            KTSprite* button = layout->getSubSprite(name);
            ASSERT_NE(button, nullptr) << c.file << " " << name;
            EXPECT_NE(button->getTexture(), nullptr) << c.file << " " << name;
        }
        EXPECT_EQ(layout->getSubNode("close")->getTag(), kTagClose) << c.file;
        if (!c.hasPhotoArea) continue;
        // The photo area's picture is the clipping stencil at threshold 0.95: opaque in the middle.
        KTSprite* area = layout->getSubSprite("photoArea");
        ASSERT_NE(area, nullptr) << c.file;
        ASSERT_NE(area->getTexture(), nullptr) << c.file;
        const std::string picture = area->getSpriteFileName();
        engine::Image::Buffer pixels;
        std::string error;
        ASSERT_TRUE(engine::Image::decodeFile(picture, false, pixels, error)) << picture << error;
        // Byte offset of the centre pixel in rows of four-byte pixels; + 3 then picks its alpha. A
        // 5 x 3 picture gives (1 * 5 + 2) * 4 = 28, so alpha is byte 31.
        const size_t middle = (static_cast<size_t>(pixels.height / 2) * pixels.width + pixels.width / 2) * 4;
        EXPECT_EQ(pixels.rgba[middle + 3], 255) << picture;
    }
}
