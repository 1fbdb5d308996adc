/*
 * Keeps a local transform for each node and works out the global ones lazily: reset and setLocal
 * mark them stale and raise the version, and the next valid getGlobal recomputes them all.
 */
#include "engine/3d/ModelPose.h"

namespace engine {

void ModelPose::reset(const std::shared_ptr<const ModelData>& model)
{
    m_model = model;
    m_locals.clear();
    if (model) {
        for (const ModelNode& node : model->nodes)
            m_locals.push_back(node.local);
    }
    m_globals.assign(m_locals.size(), Mat4());
    m_dirty = true;
    ++m_version;
}

int ModelPose::findNode(const std::string& name) const
{
    return m_model ? m_model->findNode(name) : -1;
}

void ModelPose::setLocal(int node, const Mat4& local)
{
    if (node < 0 || static_cast<size_t>(node) >= m_locals.size()) return;
    m_locals[static_cast<size_t>(node)] = local;
    m_dirty = true;
    ++m_version;
}

const Mat4& ModelPose::getGlobal(int node) const
{
    static const Mat4 s_identity;
    // An index out of range, such as the -1 of a failed findNode, gives the identity.
    if (node < 0 || static_cast<size_t>(node) >= m_locals.size()) return s_identity;
    if (m_dirty) updateGlobals();
    return m_globals[static_cast<size_t>(node)];
}

void ModelPose::updateGlobals() const
{
    for (size_t i = 0; i < m_locals.size(); ++i) {
        const int parent = m_model->nodes[i].parent;
        // The parent's entry must already be new here, which holds only while parents have lower
        // indices than their children.
        m_globals[i] =
            parent < 0 ? m_locals[i] : m_globals[static_cast<size_t>(parent)] * m_locals[i];
    }
    m_dirty = false;
}

} // namespace engine
