/*
 * Creates the sideways scroll layer autoreleased; a failed init releases it and gives null.
 */
#include "framework/touch/KTHScrollLayer.h"

#include <new>

KTHScrollLayer* KTHScrollLayer::create()
{
    auto* layer = new (std::nothrow) KTHScrollLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}
