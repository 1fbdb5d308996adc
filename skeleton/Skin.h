#pragma once

#include "skeleton/Attachment.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace skeleton {

// A named set of attachments, keyed by (slot index, attachment name). The skin owns them.
class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    [[nodiscard]] const std::string& getName() const { return m_name; }

    // Replaces any attachment already under that key.
    void addAttachment(int slotIndex, const std::string& name,
                       std::unique_ptr<Attachment> attachment);
    // Null when the skin has none under that key.
    [[nodiscard]] Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // The name under which the skin holds `attachment` for that slot; null when it does not.
    [[nodiscard]] const std::string* findNameOf(int slotIndex, const Attachment* attachment) const;
    // Every entry, ordered by slot index then name.
    void forEach(const std::function<void(int slotIndex, const std::string& name,
                                          Attachment& attachment)>& visit) const;
    [[nodiscard]] size_t getAttachmentCount() const { return m_attachments.size(); }

private:
    std::string m_name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> m_attachments;
};

} // namespace skeleton
