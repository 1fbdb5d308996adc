// Feeds arbitrary bytes to the bitmap-font reader as a ".fnt" text file, then sets a label
// in it: a line of Latin text, one of CJK and kerning pairs, wrapped and unwrapped. The
// font cache is emptied after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

constexpr const char* kFontFile = "fonts/fuzz.fnt";
const char* const kTexts[] = {"AVA Wa 09\n-x-", "\xe6\xb5\xb7\xe5\xba\x95 \xe4\xb8\x96\xe7\x95\x8c"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("fnt");
    fuzzfiles::writePicture("fonts/fuzz.png", 32);
    fuzzfiles::writePicture("fonts/page1.png", 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::BitmapFont* font = engine::BitmapFont::createWithText(text, "fonts/")) {
        for (char32_t code : {U'A', U'V', U'\x6d77', U' '}) {
            (void)font->getGlyph(code);
            (void)font->getKerning(code, U'A');
        }
    }
    fuzzfiles::writeText(kFontFile, text);
    for (const char* line : kTexts) {
        for (float width : {0.0f, 40.0f}) {
            engine::Label* label = engine::Label::createWithBMFont(
                kFontFile, line, engine::TextHAlignment::Center, width);
            if (!label) continue;
            fuzzstage::scene()->addChild(label);
            (void)label->getContentSize();
            fuzzstage::stepFrame();
            label->removeFromParentAndCleanup(true);
        }
    }
    engine::BitmapFont::purgeCache();
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
