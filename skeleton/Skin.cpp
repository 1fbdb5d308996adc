/*
 * Keeps attachments in one ordered map keyed by slot index, then name. That order puts a slot's
 * entries side by side, which the reverse lookup relies on.
 */
#include "skeleton/Skin.h"

#include "skeleton/Attachment.h"

namespace skeleton {

Skin::~Skin() = default;

void Skin::addAttachment(int slotIndex, const std::string& name,
                         std::unique_ptr<Attachment> attachment)
{
    // Replacing an entry destroys the attachment it held, so raw pointers obtained earlier dangle.
    m_attachments[std::make_pair(slotIndex, name)] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const
{
    auto found = m_attachments.find(std::make_pair(slotIndex, name));
    return found == m_attachments.end() ? nullptr : found->second.get();
}

const std::string* Skin::findNameOf(int slotIndex, const Attachment* attachment) const
{
    // The empty string sorts before every other name, so the walk starts at the slot's first
    // entry.
    for (auto it = m_attachments.lower_bound(std::make_pair(slotIndex, std::string()));
         it != m_attachments.end() && it->first.first == slotIndex; ++it) {
        if (it->second.get() == attachment) return &it->first.second;
    }
    return nullptr;
}

void Skin::forEach(const std::function<void(int, const std::string&, Attachment&)>& visit) const
{
    for (const auto& [key, attachment] : m_attachments)
        visit(key.first, key.second, *attachment);
}

} // namespace skeleton
