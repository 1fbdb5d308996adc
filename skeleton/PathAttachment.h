#pragma once

#include "skeleton/VertexAttachment.h"

#include <vector>

namespace skeleton {

// A path of cubic Bezier curves for path constraints; never drawn. Its vertices come in
// threes per point: the handle in, the point, the handle out. An open path of n points has
// n - 1 curves (the first handle in and the last handle out are unused); a closed one has n,
// the last running back to the first point. `lengths` holds the editor's length of each
// curve added up (one per curve), used when the path is not constant speed.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::Path)
    {}

    [[nodiscard]] bool isClosed() const { return m_closed; }
    void setClosed(bool closed) { m_closed = closed; }
    // Constant speed: positions along the path are arc lengths; otherwise each curve's share
    // of `lengths` is spread evenly over its Bezier parameter.
    [[nodiscard]] bool isConstantSpeed() const { return m_constantSpeed; }
    void setConstantSpeed(bool constantSpeed) { m_constantSpeed = constantSpeed; }
    [[nodiscard]] const std::vector<float>& getLengths() const { return m_lengths; }
    void setLengths(std::vector<float> lengths) { m_lengths = std::move(lengths); }

private:
    bool m_closed = false;
    bool m_constantSpeed = true;
    std::vector<float> m_lengths;
};

} // namespace skeleton
