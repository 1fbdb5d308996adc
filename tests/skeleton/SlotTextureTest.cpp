/*
 * Changes what a slot shows at run time and checks the pixels, reference counts and diagnostic
 * lines that follow. There are two ways to do it. A new picture can go to a single slot on a page
 * of its own, found through SlotTextureRegistry or the texture cache; or pixels can be written
 * into a region of a loaded page, where they show in each slot using that region. The registry
 * tests pin down the lookup that the first way rests on. A change becomes visible to regionIs()
 * after the next render(), so the two calls come in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skeleton/Atlas.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SkeletonTextureGlue.h"
#include "skeleton/SlotTextureAtlas.h"
#include "skeleton/SlotTextureRegistry.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include "tests/skeleton/SkeletonNodeStage.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::Texture2D;
using engine::TextureCache;
using skeleton::SkeletonNode;
using skeleton::SlotTextureRegistry;
using skeleton_test::kBlendsJson;
using skeleton_test::kPairJson;

const Color3B kBlack(0, 0, 0);
const Color3B kBlue(0, 0, 255);
const Color3B kYellow(255, 255, 0);
const Color4B kOpaqueBlue(0, 0, 255, 255);
const Color4B kOpaqueYellow(255, 255, 0, 255);

// Rows of one colour each, the first row first (the top of the picture).
std::vector<uint8_t> rowsOf(const std::vector<Color4B>& rows, int width)
{
    // Holds rows.size() * width * 4 bytes at the end, with no padding between rows: two rows at
    // width 2 make 16.
    std::vector<uint8_t> rgba;
    for (const Color4B& c : rows) {
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
    return rgba;
}

// The flag tells the image how to read the bytes and converts nothing here, so it makes a
// difference for colours whose alpha is below 255.
Image* solidImage(const Color4B& color, int width, int height, bool premultiplied = false)
{
    const std::vector<uint8_t> rgba = rowsOf(std::vector<Color4B>(height, color), width);
    return Image::createWithRawData(width, height, rgba.data(), premultiplied);
}

// A picture with a top half and a bottom half; nearest filtering keeps the halves crisp.
Texture2D* halvesTexture(const Color4B& top, const Color4B& bottom)
{
    const std::vector<uint8_t> rgba = rowsOf({top, bottom}, 2);
    Texture2D* texture = Texture2D::createWithData(rgba.data(), 2, 2);
    // A failed creation is passed on as null, so callers check the result before use.
    if (texture) texture->setAliasTexParameters();
    return texture;
}

// ---------------------------------------------------------------------------------------------
using SlotTextureRegistryTest = skeleton_test::SkeletonNodeStage;

TEST_F(SlotTextureRegistryTest, KeepsOneReferencePerNameUntilRemovedOrCleared)
{
    SlotTextureRegistry* registry = SlotTextureRegistry::getInstance();
    Texture2D* first = halvesTexture(kOpaqueBlue, kOpaqueBlue);
    Texture2D* second = halvesTexture(kOpaqueYellow, kOpaqueYellow);
    ASSERT_TRUE(first && second);
    // Counts are compared with this base and not with fixed numbers, as a new texture may still
    // have a release pending in the pool.
    const unsigned base = first->getReferenceCount();

    registry->addSlotAttachmentTexture("page", first);
    registry->addSlotAttachmentTexture("page", first); // the same again: still one reference
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    registry->addSlotAttachmentTexture("page", second); // replaces, releasing the first
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(registry->getSlotAttachmentTexture("page"), second);

    // With the first texture under another name, removing "page" can be seen to release the second
    // one and nothing else; the first goes with the clear.
    registry->addSlotAttachmentTexture("other", first);
    registry->removeSlotAttachmentTexture("page");
    registry->removeSlotAttachmentTexture("never added");
    EXPECT_EQ(registry->getSlotAttachmentTexture("page"), nullptr);
    // Both textures were made the same way, so the first one's base holds for the second too.
    EXPECT_EQ(second->getReferenceCount(), base);
    registry->clearSlotAttachmentTextures();
    EXPECT_EQ(first->getReferenceCount(), base);
    EXPECT_EQ(registry->getTextureCount(), 0u);

    // An empty name and a null texture are both refused: neither makes an entry, and each costs
    // one diagnostic line.
    registry->addSlotAttachmentTexture("", first);
    registry->addSlotAttachmentTexture("nothing", nullptr);
    EXPECT_EQ(registry->getTextureCount(), 0u);
    EXPECT_EQ(logCount("SlotTextureRegistry::addSlotAttachmentTexture"), 2u);
}

TEST_F(SlotTextureRegistryTest, PagesAskTheRegistryBeforeTheTextureCache)
{
    // A picture file of the page's name exists, so the cache could load it.
    Image* file = solidImage(kOpaqueBlue, 4, 4);
    // The file is 4 x 4 while the atlas text below says 2 x 2, so the page's width later shows
    // whether the loaded texture's size was taken over.
    ASSERT_TRUE(file && file->saveToFile(pathOf("mem.png")));
    Texture2D* registered = halvesTexture(kOpaqueYellow, kOpaqueYellow);
    ASSERT_NE(registered, nullptr);

    struct Case {
        const char* name;
        std::string pageName;
        bool registerIt;
        bool fromRegistry; // else from the cache, or nothing when the file is missing
        bool fileExists;
    };
    // The path of mem.png appears in two cases with the same file on disk; the registration alone
    // decides whether the page gets the yellow texture or the one the cache loads.
    const Case cases[] = {
        {"registered and on disk: the registry wins", pathOf("mem.png"), true, true, true},
        {"a registered name needs no file", "_slotTextureKey_", true, true, false},
        {"not registered: the file through the cache", pathOf("mem.png"), false, false, true},
        {"neither: no texture, one line", pathOf("none.png"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A texture left from an earlier case would upset the count of zero that shows the cache
        // loaded nothing.
        TextureCache::getInstance()->removeAllTextures();
        m_log.clear();
        if (c.registerIt) SlotTextureRegistry::getInstance()->addSlotAttachmentTexture(c.pageName, registered);

        std::string error;
        std::unique_ptr<skeleton::Atlas> atlas = skeleton::Atlas::createFromText(
            skeleton::SlotTextureAtlas::buildText(c.pageName, "RGBA8888", 2, 2, false), "", &error);
        ASSERT_TRUE(atlas) << error;
        skeleton::AtlasPage* page = atlas->getPages().front().get();
        engine::Ref* bound = page->getTexture();
        // The second call must repeat the first one's answer. For the missing file it must also
        // stay silent, since one line is expected from the two calls together.
        engine::Ref* again = page->getTexture();
        EXPECT_EQ(bound, again);

        if (c.fromRegistry) {
            EXPECT_EQ(bound, registered);
            EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u) << "the cache loaded it";
        } else if (c.fileExists) {
            EXPECT_NE(bound, nullptr);
            EXPECT_EQ(bound, TextureCache::getInstance()->getTextureForKey(c.pageName));
            EXPECT_FLOAT_EQ(page->getWidth(), 4.0f); // the page takes the texture's size
        } else {
            EXPECT_EQ(bound, nullptr);
            EXPECT_EQ(logCount("skeleton::AtlasPage::getTexture"), 1u);
        }
        // Without this, the name registered in the first case would still be found in the third,
        // which expects the file.
        SlotTextureRegistry::getInstance()->clearSlotAttachmentTextures();
    }
}

// ---------------------------------------------------------------------------------------------
using SlotPicture = skeleton_test::SkeletonNodeStage;

TEST_F(SlotPicture, TextureFillsTheBoxOfThePictureItReplaces)
{
    struct Case {
        const char* name;
        bool flipY;
        Color3B top;
        Color3B bottom;
    };
    const Case cases[] = {
        {"upright", false, kBlue, kYellow},
        {"flipped for pictures read back upside down", true, kYellow, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonNode* node = addNode(kPairJson);
        ASSERT_NE(node, nullptr);
        Texture2D* picture = halvesTexture(kOpaqueBlue, kOpaqueYellow); // 2 x 2
        ASSERT_NE(picture, nullptr);

        const skeleton::RegionAttachment* shown = node->setSlotTexture("red", picture, c.flipY);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getName(), "ktattachment");
        EXPECT_EQ(node->findSlot("red")->getAttachment(), shown);
        // The key may stand in the registry while the call runs but not after it: an entry left
        // behind would hold one more reference, and the next page of that name would bind this
        // picture.
        EXPECT_EQ(SlotTextureRegistry::getInstance()->getSlotAttachmentTexture(
                      SkeletonNode::kSlotTextureKey),
                  nullptr)
            << "the key outlived the call";

        // The square spans y 6..18, so the picture's upper half fills rows 12..17 and its lower
        // half rows 6..11; flipY swaps the two.
        render();
        // Stretched over the red square's 12 x 12 box (6..18); the green square is untouched.
        EXPECT_TRUE(regionIs(Rect(6, 12, 12, 6), c.top));
        EXPECT_TRUE(regionIs(Rect(6, 6, 12, 6), c.bottom));
        // One column on either side has to stay black, which shows that the stretched picture does
        // not spill over its box.
        EXPECT_TRUE(regionIs(Rect(5, 6, 1, 12), kBlack));
        EXPECT_TRUE(regionIs(Rect(18, 6, 1, 12), kBlack));
        EXPECT_TRUE(regionIs(Rect(32, 8, 8, 8), Color3B(0, 255, 0)));
        node->removeFromParent();
    }
}

TEST_F(SlotPicture, EachSlotKeepsOnlyItsLatestPictureAlive)
{
    SkeletonNode* node = addNode(kPairJson);
    ASSERT_NE(node, nullptr);
    Texture2D* first = halvesTexture(kOpaqueBlue, kOpaqueBlue);
    Texture2D* second = halvesTexture(kOpaqueYellow, kOpaqueYellow);
    ASSERT_TRUE(first && second);
    // The test's own references keep both textures alive, so their counts can still be read after
    // the node has let go of them.
    first->retain();
    second->retain();
    engine::AutoreleasePool::getInstance()->clear(); // from here on only counted references
    const unsigned base = first->getReferenceCount();

    ASSERT_NE(node->setSlotTexture("red", first, false), nullptr);
    EXPECT_EQ(first->getReferenceCount(), base + 1); // its page holds it
    ASSERT_NE(node->setSlotTexture("red", second, false), nullptr);
    EXPECT_EQ(first->getReferenceCount(), base) << "the replaced picture was kept";
    render();
    EXPECT_TRUE(regionIs(Rect(6, 6, 12, 12), kYellow));

    // A picture file by name goes through the texture cache.
    Image* file = solidImage(kOpaqueBlue, 3, 5);
    ASSERT_TRUE(file && file->saveToFile(pathOf("dress.png")));
    // The file's 3 x 5 pixels have no bearing on the size shown: the picture fills the green
    // square's 12 x 12 box.
    ASSERT_NE(node->setSlotTexture("green", pathOf("dress.png"), "RGBA8888", false), nullptr);
    render();
    EXPECT_TRUE(regionIs(Rect(30, 6, 12, 12), kBlue));

    // Clearing shows nothing and lets the picture go.
    EXPECT_TRUE(node->clearSlotTexture("red"));
    EXPECT_EQ(second->getReferenceCount(), base);
    render();
    EXPECT_TRUE(regionIs(Rect(6, 6, 12, 12), kBlack));

    // Failures leave the slot as it is.
    m_log.clear();
    EXPECT_EQ(node->setSlotTexture("no such slot", first, false), nullptr);
    EXPECT_FALSE(node->clearSlotTexture("no such slot"));
    EXPECT_TRUE(m_log.empty()) << "an unknown slot is an answer, not a fault";
    // The slot exists here but there is no picture to be had: each of the two calls returns null,
    // adds one line and leaves the blue picture up.
    EXPECT_EQ(node->setSlotTexture("green", nullptr, false), nullptr);
    EXPECT_EQ(node->setSlotTexture("green", pathOf("none.png"), "RGBA8888", false), nullptr);
    EXPECT_EQ(m_log.size(), 2u);
    render();
    EXPECT_TRUE(regionIs(Rect(30, 6, 12, 12), kBlue));

    // The node's end releases what it still shows.
    ASSERT_NE(node->setSlotTexture("red", first, false), nullptr);
    EXPECT_EQ(first->getReferenceCount(), base + 1);
    // Removal drops the scene's reference and the flush runs any release still waiting, so the
    // node is gone by the time the count is read.
    node->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(first->getReferenceCount(), base);
    // Balances the two retains made at the start.
    first->release();
    second->release();
}

// ---------------------------------------------------------------------------------------------
using RegionPixels = skeleton_test::SkeletonNodeStage;

TEST_F(RegionPixels, WritingAnImageChangesThePageForEverySlotShowingTheRegion)
{
    struct Case {
        const char* name;
        Image* image; // for the 8 x 8 "tint" region
        bool written;
        Color3B normal;   // the normal-blend tint square over black afterwards
        Color3B additive; // the additive one
    };
    // Premultiplying white at alpha 128 gives 255 * 128 / 255 = 128 in each channel. Over black,
    // normal and additive blending both leave the source colour as it is, so the two columns
    // agree. The refused image is half as wide as the region, which keeps its (200, 100, 0).
    const Case cases[] = {
        {"an opaque image of the region's size", solidImage(kOpaqueBlue, 8, 8), true, kBlue,
         kBlue},
        {"straight alpha is premultiplied on the way",
         solidImage(Color4B(255, 255, 255, 128), 8, 8), true, Color3B(128, 128, 128),
         Color3B(128, 128, 128)},
        {"no image clears the region", nullptr, true, kBlack, kBlack},
        {"an image of another size is refused", solidImage(kOpaqueBlue, 4, 8), false,
         Color3B(200, 100, 0), Color3B(200, 100, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page texture for each case: the last case wrote into the cached one.
        TextureCache::getInstance()->removeAllTextures();
        SkeletonNode* node = addNode(kBlendsJson);
        ASSERT_NE(node, nullptr);
        render(); // binds the page
        m_log.clear();
        // With no attachment named, the one the slot shows is used. The additive slot is not
        // mentioned in the call, yet it changes too because it draws from the same region.
        EXPECT_EQ(node->setSlotAttachmentPixels("normal", "", c.image), c.written);
        EXPECT_EQ(m_log.size(), c.written ? 0u : 1u);
        render();
        // The patches lie 2 pixels inside the 12 x 12 squares centred on (8, 32) and (24, 32),
        // clear of their edges.
        EXPECT_TRUE(regionIs(Rect(4, 28, 8, 8), c.normal));
        EXPECT_TRUE(regionIs(Rect(20, 28, 8, 8), c.additive));
        // This slot shows the white region at alpha 128 from the same page, which is 128 over
        // black; a write running past its own region could show up here.
        EXPECT_TRUE(regionIs(Rect(4, 48, 8, 8), Color3B(128, 128, 128))) << "a neighbour changed";
        node->removeFromParent();
    }
}

TEST_F(RegionPixels, ARotatedRegionTakesTheImageUpright)
{
    SkeletonNode* node = addNode(kBlendsJson);
    ASSERT_NE(node, nullptr);
    // 8 x 4, quadrants: red top left, green top right, blue bottom left, white bottom right.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Four different quadrants make a turn or a mirroring visible, since either would move
            // a colour to the wrong corner.
            const Color4B c = y < 2 ? (x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255))
                                    : (x < 4 ? Color4B(0, 0, 255, 255) : Color4B::WHITE);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    Image* image = Image::createWithRawData(8, 4, rgba.data(), true);
    ASSERT_NE(image, nullptr);
    // Nothing has been drawn yet, so the write must work on a page that no render has bound. The 8
    // x 4 image has to be turned on the way into its 4 x 8 cell.
    EXPECT_TRUE(node->setSlotAttachmentPixels("stripe", "stripe", image));
    // The box is twice the image's size, so each 4 x 2 quadrant covers 8 x 4 units; the upper left
    // one starts at (24, 52).
    render();
    // The stripe slot's box: 16 x 8 around (32, 52).
    EXPECT_TRUE(regionIs(Rect(24, 52, 8, 4), Color3B(255, 0, 0)));
    EXPECT_TRUE(regionIs(Rect(32, 52, 8, 4), Color3B(0, 255, 0)));
    EXPECT_TRUE(regionIs(Rect(24, 48, 8, 4), Color3B(0, 0, 255)));
    EXPECT_TRUE(regionIs(Rect(32, 48, 8, 4), Color3B(255, 255, 255)));
    // The image upright is 8 x 4; the same bytes as 4 x 8 (the packed shape) are refused.
    Image* packedShape = Image::createWithRawData(4, 8, rgba.data(), true);
    // Both shapes have 32 pixels, so the refusal has to come from the width and height and not
    // from the amount of data.
    EXPECT_FALSE(node->setSlotAttachmentPixels("stripe", "", packedShape));
}

TEST_F(RegionPixels, TheAttachmentIsTheNamedOneElseTheShownOneElseTheSetupOne)
{
    SkeletonNode* node = addNode(kBlendsJson);
    ASSERT_NE(node, nullptr);
    Image* blue = solidImage(kOpaqueBlue, 8, 8);
    struct Case {
        const char* name;
        const char* slot;
        const char* attachment;
        bool hideFirst; // the slot shows nothing: its setup attachment is used
        bool written;
    };
    const Case cases[] = {
        {"unknown slot", "nothing", "", false, false},
        {"unknown attachment name: the shown one", "normal", "nothing", false, true},
        {"slot showing nothing: its setup one", "normal", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot is used unchecked, so this flag may be set just for slots that exist. Nothing
        // puts the attachment back, which is why the case that hides it comes last.
        if (c.hideFirst) node->findSlot(c.slot)->setAttachment(nullptr);
        m_log.clear();
        EXPECT_EQ(node->setSlotAttachmentPixels(c.slot, c.attachment, blue), c.written);
        // Falling back to another attachment is silent, and so is an unknown slot, although that
        // one returns false.
        EXPECT_TRUE(m_log.empty());
    }
    render();
    // The normal slot was emptied by the last case and draws nothing, so the written pixels are
    // read from its neighbour.
    EXPECT_TRUE(regionIs(Rect(20, 28, 8, 8), kBlue)); // the additive slot shares the region

    // From a picture file: read, then written the same way.
    Image* red = solidImage(Color4B(255, 0, 0, 255), 8, 8);
    ASSERT_TRUE(red && red->saveToFile(pathOf("red.png")));
    m_log.clear();
    // A missing file returns false and costs one line. The call after it names "tint", which is
    // found and written although the slot itself still shows nothing.
    EXPECT_FALSE(node->setSlotAttachmentPixelsFromFile("normal", "tint", pathOf("none.png")));
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(node->setSlotAttachmentPixelsFromFile("normal", "tint", pathOf("red.png")));
    render();
    EXPECT_TRUE(regionIs(Rect(20, 28, 8, 8), Color3B(255, 0, 0)));
}

} // namespace
