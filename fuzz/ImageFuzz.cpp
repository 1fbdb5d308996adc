// Feeds arbitrary bytes to the picture decoder (PNG or JPEG, told apart by content), both
// premultiplied and straight, and makes a texture of what it decodes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "fuzz/FuzzStage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene(); // GL up, for the texture
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool premultiply : {true, false}) {
        engine::Image::Buffer buffer;
        std::string error;
        if (!engine::Image::decodeData(data, size, premultiply, buffer, error)) continue;
        if (buffer.width <= 0 || buffer.height <= 0 ||
            buffer.rgba.size() != static_cast<size_t>(buffer.width) *
                                        static_cast<size_t>(buffer.height) * 4u) {
            std::fprintf(stderr, "a decoded picture does not hold its pixels\n");
            std::abort();
        }
    }
    engine::Image* image = engine::Image::create();
    if (image && image->initWithData(data, size)) (void)engine::Texture2D::createWithImage(image);
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
