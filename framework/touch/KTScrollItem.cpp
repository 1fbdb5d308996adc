/*
 * Pairs a node with the room it takes in a scroll layer, for one given node or for a list of
 * picture files. The file variant builds a sprite per file and hands it to the single-node one.
 */
#include "framework/touch/KTScrollItem.h"

#include <new>

#include "engine/scene/Node.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTSprite.h"

KTScrollItem::~KTScrollItem()
{
    if (m_node) m_node->release();
}

KTScrollItem* KTScrollItem::create(engine::Node* node, float width, float height)
{
    KTBase* base = convertToKTBase(node);
    if (!base) return nullptr;
    auto* item = new (std::nothrow) KTScrollItem();
    if (!item) return nullptr;
    item->m_node = node;
    item->m_node->retain();
    item->m_base = base;
    item->m_width = width;
    item->m_height = height;
    item->autorelease();
    return item;
}

std::vector<KTScrollItem*> KTScrollItem::create(const std::vector<std::string>& files, float x,
                                                float y, float scale)
{
    std::vector<KTScrollItem*> items;
    for (const std::string& file : files) {
        KTSprite* sprite = KTSprite::create(file, true);
        if (!sprite) continue;
        // Counts the items made so far, not the files: if the second of three files fails, the
        // third gets tag 1.
        sprite->setTag(static_cast<int>(items.size()));
        sprite->setPosition(engine::Vec2(x, y));
        sprite->setScale(scale);
        const engine::Size size = sprite->getContentSize();
        // A 200 by 80 picture at scale 0.5 takes 100 by 40.
        KTScrollItem* item = create(sprite, size.width * scale, size.height * scale);
        if (item) items.push_back(item);
    }
    return items;
}
