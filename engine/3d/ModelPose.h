#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/3d/ModelData.h"

namespace engine {

// The current transforms of a model's node tree: each node's local transform (the file's at
// first) and, computed on demand, its transform to the model's space.
class ModelPose {
public:
    void reset(const std::shared_ptr<const ModelData>& model);

    // -1 when unknown.
    [[nodiscard]] int findNode(const std::string& name) const;
    void setLocal(int node, const Mat4& local);
    [[nodiscard]] const Mat4& getLocal(int node) const
    {
        return m_locals[static_cast<size_t>(node)];
    }
    // Node to model space (parents first, so one pass).
    [[nodiscard]] const Mat4& getGlobal(int node) const;
    [[nodiscard]] size_t getNodeCount() const { return m_locals.size(); }
    // Counts the changes of the pose, so users can tell whether to skin again.
    [[nodiscard]] unsigned getVersion() const { return m_version; }

private:
    void updateGlobals() const;

    std::shared_ptr<const ModelData> m_model;
    std::vector<Mat4> m_locals;
    mutable std::vector<Mat4> m_globals;
    mutable bool m_dirty = true;
    unsigned m_version = 0;
};

} // namespace engine
