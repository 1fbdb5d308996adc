/*
 * Feeds atlas text through the parser and checks the pages, regions and texture coordinates that
 * come out, then follows a picture from a parsed region to an attachment's corners. Parsing yields
 * pages that hold no texture. A page gets one from a resolver callback when first asked or when
 * the atlas binds its textures, and keeps a reference to it. Regions share ownership of their
 * page, so a texture stays referenced until atlas and regions are both gone. The tests therefore
 * drop those owners before releasing their own reference to a fake texture.
 */
#include <gtest/gtest.h>

#include "skeleton/Atlas.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SlotTextureAtlas.h"

#include "tests/skeleton/SkeletonTestSupport.h"

namespace {

using skeleton::Atlas;
using skeleton::AtlasPage;
using skeleton::AtlasRegion;
using skeleton::TextureInfo;
using skeleton_test::FakeTexture;

// A blank line ends a page, so the next line is read as a new page name. The second page leaves
// out its size, and its region gives only position and size, which exercises the defaults and late
// texture binding. The first page mixes the two spellings of rotation, "true" and "90", with
// fractional positions.
constexpr const char* kTwoPages = R"(
first.png
size: 200,100
format: RGBA4444
filter: Nearest,Linear
repeat: xy
plain
  rotate: false
  xy: 10, 20
  size: 50, 40
  orig: 60, 44
  offset: 4, 2
  index: -1
turned
  rotate: true
  xy: 100, 0
  size: 30, 80
  orig: 30, 80
  offset: 0, 0
  index: 3
button
  rotate: 90
  xy: 0.5, 60.25
  size: 20.5, 10
  split: 2, 3, 4, 5
  pad: 1, 1, 0, 0
  orig: 20.5, 10
  offset: 0, 0
  index: -1

second.png
format: RGBA8888
filter: Linear,Linear
repeat: none
late
  xy: 0, 0
  size: 32, 16
)";

// Pixel rectangles become fractions of the page size: "plain" starts at 10, 20 on a 200 x 100 page
// and is 50 x 40, so u runs from 10/200 = 0.05 to 60/200 = 0.3 and v from 0.2 to 0.6.
TEST(Atlas, ReadsPagesRegionsAndTheirTextureCoordinates)
{
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(kTwoPages, "pictures/ui", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const AtlasPage& first = *atlas->getPages()[0];
    EXPECT_EQ(first.getPath(), "pictures/ui/first.png");
    EXPECT_EQ(first.getFormat(), skeleton::AtlasFormat::RGBA4444);
    // The first word of the filter line is the minifying filter, the second the magnifying one.
    EXPECT_EQ(first.getMinFilter(), skeleton::AtlasFilter::Nearest);
    EXPECT_EQ(first.getMagFilter(), skeleton::AtlasFilter::Linear);
    EXPECT_EQ(first.getWrapU(), skeleton::AtlasWrap::Repeat);
    EXPECT_FALSE(atlas->getPages()[1]->hasSize());

    struct Case {
        const char* region;
        bool rotated;
        float u, v, u2, v2;
    };
    // For "turned", 30 x 80 at 100, 0, the swap gives u2 = (100 + 80) / 200 = 0.9 and v2 = 30 /
    // 100 = 0.3. Without the swap u2 would be 0.65.
    const Case cases[] = {
        {"plain", false, 0.05f, 0.2f, 0.3f, 0.6f},
        // Rotated regions lie on their side: the picture's height runs along u.
        {"turned", true, 0.5f, 0.0f, 0.9f, 0.3f},
        {"button", true, 0.0025f, 0.6025f, 0.0525f, 0.8075f},
        // Its page has no size yet: no coordinates until the texture is bound.
        {"late", false, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        std::shared_ptr<AtlasRegion> region = atlas->findRegion(c.region);
        ASSERT_TRUE(region);
        EXPECT_EQ(region->isRotated(), c.rotated);
        const skeleton::RegionUVs uvs = region->getUVs();
        EXPECT_NEAR(uvs.u, c.u, 1e-6f);
        EXPECT_NEAR(uvs.v, c.v, 1e-6f);
        EXPECT_NEAR(uvs.u2, c.u2, 1e-6f);
        EXPECT_NEAR(uvs.v2, c.v2, 1e-6f);
    }

    // The original size and offset describe the picture before trimming: 50 x 40 pixels are stored
    // out of 60 x 44, placed 4, 2 into it.
    std::shared_ptr<AtlasRegion> plain = atlas->findRegion("plain");
    EXPECT_EQ(plain->getOriginalWidth(), 60.0f);
    EXPECT_EQ(plain->getOffsetY(), 2.0f);
    EXPECT_EQ(atlas->findRegion("turned")->getIndex(), 3);
    std::shared_ptr<AtlasRegion> button = atlas->findRegion("button");
    ASSERT_TRUE(button->hasSplits());
    EXPECT_EQ(button->getSplits()[3], 5);
    EXPECT_EQ(button->getPads()[0], 1);
    // Without an "orig" line the picture is untrimmed.
    EXPECT_EQ(atlas->findRegion("late")->getOriginalHeight(), 16.0f);
    EXPECT_FALSE(atlas->findRegion("missing"));
}

TEST(Atlas, PageWithoutSizeTakesItsTextureSizeWhenFirstUsed)
{
    // A null error pointer is accepted when the caller does not want the reason.
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(kTwoPages, "", nullptr);
    ASSERT_TRUE(atlas);
    int deaths = 0;
    auto* texture = new FakeTexture(&deaths);
    int calls = 0;
    std::string askedFor;
    // Captured by reference, so the same resolver can fail first and succeed later.
    bool found = false;
    atlas->setTextureResolver([&](const AtlasPage& page) {
        ++calls;
        askedFor = page.getName();
        return found ? TextureInfo{texture, 64, 32} : TextureInfo{};
    });
    std::shared_ptr<AtlasRegion> late = atlas->findRegion("late");
    // A plain pointer that owns nothing: it stays valid after the atlas is reset only because
    // `late` still holds the page.
    AtlasPage* page = late->getPage();
    EXPECT_FALSE(page->getBoundTexture()); // parsing binds nothing

    // Not found yet: nothing bound, and the next use asks again.
    EXPECT_EQ(page->getTexture(), nullptr);
    found = true;
    EXPECT_EQ(page->getTexture(), texture);
    EXPECT_EQ(page->getTexture(), texture);
    // One call for the miss and one for the hit; the third request is answered from the bound
    // texture.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(askedFor, "second.png");
    EXPECT_EQ(texture->getReferenceCount(), 2u); // the page keeps its own reference

    // The 64 x 32 of the bound texture now stands in for the missing page size: 32/64 and 16/32
    // both give 0.5.
    const skeleton::RegionUVs uvs = late->getUVs();
    EXPECT_FLOAT_EQ(uvs.u2, 0.5f);
    EXPECT_FLOAT_EQ(uvs.v2, 0.5f);

    // The region keeps its page alive after the atlas is gone; the last owner releases it.
    atlas.reset();
    EXPECT_EQ(late->getPage()->getTexture(), texture);
    late.reset();
    // Only the reference from `new` is left, so the release below destroys the texture and the
    // counter reaches 1.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
    EXPECT_EQ(deaths, 1);
}

TEST(Atlas, DefaultResolverServesPagesWithoutTheirOwn)
{
    auto* texture = new FakeTexture();
    // The default resolver is static and outlives this atlas. It answers for "second.png" alone,
    // so a texture on the first page can come only from that page's own resolver.
    AtlasPage::setDefaultTextureResolver([texture](const AtlasPage& page) {
        return page.getName() == "second.png" ? TextureInfo{texture, 64, 32} : TextureInfo{};
    });
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(kTwoPages, "", nullptr);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getPages()[1]->getTexture(), texture);
    // A page's own resolver comes first.
    atlas->getPages()[0]->setTextureResolver([texture](const AtlasPage&) {
        return TextureInfo{texture, 200, 100};
    });
    EXPECT_EQ(atlas->getPages()[0]->getTexture(), texture);
    // Must be cleared before the texture is released: the lambda holds a bare pointer, which a
    // page in a later test would otherwise receive after the texture is gone.
    AtlasPage::setDefaultTextureResolver(nullptr);
    // Both pages hold a reference to the same texture, and both must go before the count returns
    // to 1.
    atlas.reset();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

// The new picture takes over the box, not its own size: x runs from 10 - 100 = -90 to 110 and y
// from 20 - 150 = -130 to 170. A flip swaps the two y values and leaves the texture coordinates
// alone.
TEST(Atlas, InMemorySlotPictureFillsTheReplacedBoxAndFlipsOnRequest)
{
    // A 100 x 50 picture replaces a 200 x 300 picture centred at (10, 20).
    struct Case {
        const char* name;
        bool flipY;
        float corners[8]; // bottom left, top left, top right, bottom right
        float uvs[8];
    };
    const Case cases[] = {
        {"upright", false, {-90, -130, -90, 170, 110, 170, 110, -130}, {0, 1, 0, 0, 1, 0, 1, 1}},
        // Flipped: the picture's bottom row (v = 1) is drawn at the top of the box.
        {"flipped", true, {-90, 170, -90, -130, 110, -130, 110, 170}, {0, 1, 0, 0, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = skeleton::SlotTextureAtlas::buildText(
            "_slotTextureKey_", "RGBA8888", 100.0f, 50.0f, c.flipY);
        std::string error;
        std::shared_ptr<Atlas> atlas = Atlas::createFromText(text, "", &error);
        ASSERT_TRUE(atlas) << error;
        auto* texture = new FakeTexture();
        std::string askedFor;
        atlas->setTextureResolver([&](const AtlasPage& page) {
            askedFor = page.getName();
            return TextureInfo{texture, 100, 50};
        });

        // The box stands for the attachment being replaced; its position and size are what the new
        // picture is fitted to.
        skeleton::RegionAttachment box("box", atlas->findRegion("ktattachment"));
        box.setPosition(10.0f, 20.0f);
        box.setSize(200.0f, 300.0f);
        box.updateOffset();
        std::unique_ptr<skeleton::RegionAttachment> picture =
            skeleton::SlotTextureAtlas::createAttachment(atlas, &box, &error);
        ASSERT_TRUE(picture) << error;
        EXPECT_EQ(picture->getName(), "ktattachment");
        // The corners are already right before a texture is bound, since they depend on the box
        // and not on the page.
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(picture->getOffsets()[i], c.corners[i], 1e-3f) << i;

        // Binding asks the resolver by page name, so the key given to `buildText` comes back here
        // and lets the caller find its in-memory picture.
        ASSERT_TRUE(atlas->bindTextures());
        EXPECT_EQ(askedFor, "_slotTextureKey_");
        EXPECT_EQ(picture->getRegion()->getPage()->getBoundTexture(), texture);
        float uvs[8];
        picture->computeUVs(uvs);
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(uvs[i], c.uvs[i]) << i;
        picture.reset();
        atlas.reset();
        texture->release();
    }
}

// The generated text has to survive being parsed again, with a name of 1004 characters and a width
// of ten million, so neither may be cut short or lose its value.
TEST(Atlas, SlotPictureAtlasAcceptsAnyPageNameLength)
{
    const std::string longName(1000, 'p');
    const std::string text =
        skeleton::SlotTextureAtlas::buildText(longName + ".png", "RGBA8888", 1e7f, 3.5f, true);
    std::string error;
    std::unique_ptr<Atlas> atlas = Atlas::createFromText(text, "", &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->getPages()[0]->getName(), longName + ".png");
    std::shared_ptr<AtlasRegion> region = atlas->findRegion("ktattachment");
    ASSERT_TRUE(region);
    EXPECT_FLOAT_EQ(region->getWidth(), 1e7f);
    // A flip is carried by a negative original height and an equal offset, here both -3.5. The
    // region's own size cannot carry it, because the parser refuses a negative size.
    EXPECT_FLOAT_EQ(region->getOriginalHeight(), -3.5f);
    EXPECT_FLOAT_EQ(region->getOffsetY(), -3.5f);
}

// Each text has one defect, and the reason need only contain the given words, so the rest of a
// message may be reworded freely. The truncated region stops after "xy" with no line end and must
// still be reported as incomplete.
TEST(Atlas, MalformedTextIsRefusedWithAReason)
{
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "no page"},
        {"blank lines only", "\n\n  \n", "no page"},
        {"page size with one value", "\np.png\nsize: 10\n", "needs 2 values"},
        {"page size not a number", "\np.png\nsize: ten, 10\n", "bad number"},
        {"unknown format", "\np.png\nformat: RGBA9999\n", "format"},
        {"unknown filter", "\np.png\nfilter: Blurry,Linear\n", "filter"},
        {"unknown repeat", "\np.png\nrepeat: z\n", "repeat"},
        {"region field before a region", "\np.png\n  xy: 0, 0\n", "before a region name"},
        {"region without xy", "\np.png\nr\n  size: 1, 1\n", "lacks"},
        {"truncated region", "\np.png\nsize: 8, 8\nr\n  rotate: false\n  xy: 0, 0", "lacks"},
        {"bad region number", "\np.png\nr\n  xy: 0, zero\n  size: 1, 1\n", "bad number"},
        {"negative region size", "\np.png\nr\n  xy: 0, 0\n  size: -1, 1\n", "negative"},
        {"odd rotation", "\np.png\nr\n  rotate: 45\n  xy: 0, 0\n  size: 1, 1\n", "rotation"},
        {"fractional index", "\np.png\nr\n  xy: 0, 0\n  size: 1, 1\n  index: 1.5\n", "whole"},
        {"split with three values", "\np.png\nr\n  xy: 0, 0\n  size: 1, 1\n  split: 1, 2, 3\n",
         "needs 4 values"},
        {"field after a blank line", "\np.png\nr\n  xy: 0, 0\n  size: 1, 1\n\n  orig: 1, 1\n",
         "expected a page name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case, so a reason left by the previous one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(Atlas::createFromText(c.text, "", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Page names are relative to the folder of the atlas file, and a file that cannot be read is named
// in the error.
TEST(Atlas, FileReaderResolvesPagesBesideTheFile)
{
    std::string error;
    std::unique_ptr<Atlas> atlas =
        Atlas::createFromFile(skeleton_test::dataPath("arm.atlas"), &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_EQ(atlas->getPages()[0]->getPath(), skeleton_test::dataPath("arm.png"));
    EXPECT_EQ(atlas->getRegions().size(), 6u);

    EXPECT_FALSE(Atlas::createFromFile(skeleton_test::dataPath("none.atlas"), &error));
    EXPECT_NE(error.find("none.atlas"), std::string::npos) << error;
}

} // namespace
