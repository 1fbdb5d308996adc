#pragma once

#include "engine/render/Image.h"

namespace engine {

// Sets Image's global premultiply-on-load switch for the scope's life and puts the old value
// back: a sprite loaded "without premultiplied alpha" decodes its file straight.
//   { PremultiplyOnLoadScope straight(false); sprite->initWithFile(file); }
// The texture cache keeps the texture as first decoded, so a picture already cached comes
// back in its cached form.
class PremultiplyOnLoadScope {
public:
    explicit PremultiplyOnLoadScope(bool premultiply) : m_saved(Image::isPremultiplyOnLoad())
    {
        Image::setPremultiplyOnLoad(premultiply);
    }
    ~PremultiplyOnLoadScope() { Image::setPremultiplyOnLoad(m_saved); }
    PremultiplyOnLoadScope(const PremultiplyOnLoadScope&) = delete;
    PremultiplyOnLoadScope& operator=(const PremultiplyOnLoadScope&) = delete;

private:
    bool m_saved; // the switch before the scope
};

} // namespace engine
