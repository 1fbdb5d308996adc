/*
 * Creates a scroll layer that moves vertically only; the constructor sets both axis flags before
 * create() calls init().
 */
#include "framework/touch/KTVScrollLayer.h"

#include <new>

KTVScrollLayer* KTVScrollLayer::create()
{
    auto* layer = new (std::nothrow) KTVScrollLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

KTVScrollLayer::KTVScrollLayer()
{
    setHorizontalMove(false);
    setVerticalMove(true);
}
