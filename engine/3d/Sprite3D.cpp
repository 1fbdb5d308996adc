/*
 * Shows a model as a scene node. initWithFile() reads the ModelData, makes one Mesh3D per model
 * mesh in the same order, resets the pose and assigns the pictures. Each frame, draw() updates the
 * visible meshes for the current pose and tint and queues a command; drawMeshes() later runs from
 * that command and sends the results to OpenGL. All meshes share one vertex and one index buffer,
 * refilled before each draw call.
 */
#include "engine/3d/Sprite3D.h"

#include <cstddef>
#include <new>

#include "engine/3d/Camera.h"
#include "engine/3d/ModelReader.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {

Sprite3D* Sprite3D::create(const std::string& file)
{
    auto* sprite = new (std::nothrow) Sprite3D();
    if (sprite && sprite->init() && sprite->initWithFile(file)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

Sprite3D::~Sprite3D()
{
    GLStateCache::getInstance()->deleteBuffer(m_vertexBuffer);
    GLStateCache::getInstance()->deleteBuffer(m_indexBuffer);
}

bool Sprite3D::initWithFile(const std::string& file)
{
    std::shared_ptr<const ModelData> model = ModelReader::read(file);
    if (!model) return false;
    // Reached only after a successful read, so a failed one leaves the previous model in place.
    // The sprite holds the model because the meshes are built on pointers into it.
    m_model = model;
    m_meshes.clear();
    for (const ModelMesh& mesh : m_model->meshes)
        m_meshes.push_back(std::make_unique<Mesh3D>(&mesh));
    m_pose.reset(m_model);
    // A material names its picture from the model's folder.
    const size_t slash = file.find_last_of('/');
    // Keeps the slash: "models/hero.glb" with the picture "skin.png" gives "models/skin.png". A
    // picture path starting with '/' is used unchanged.
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    for (size_t i = 0; i < m_meshes.size(); ++i) {
        const std::string& picture = m_model->meshes[i].texture;
        if (picture.empty()) continue;
        const std::string path = picture[0] == '/' ? picture : folder + picture;
        m_meshes[i]->setTexture(TextureCache::getInstance()->addImage(path));
    }
    return true;
}

Mesh3D* Sprite3D::getMeshByIndex(size_t index) const
{
    return index < m_meshes.size() ? m_meshes[index].get() : nullptr;
}

Mesh3D* Sprite3D::getMeshByName(const std::string& name) const
{
    // The first match wins. A model mesh used by several nodes appears several times under one
    // name; getMeshByIndex() reaches the others.
    for (const auto& mesh : m_meshes) {
        if (mesh->getName() == name) return mesh.get();
    }
    return nullptr;
}

bool Sprite3D::setTexture(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        logDebug("Sprite3D::setTexture", "cannot load " + file);
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite3D::setTexture(Texture2D* texture)
{
    for (const auto& mesh : m_meshes)
        mesh->setTexture(texture);
}

AABB Sprite3D::getAABB()
{
    AABB box;
    for (const auto& mesh : m_meshes) {
        if (mesh->isVisible()) box.merge(mesh->getAABB(m_pose));
    }
    return box;
}

Rect Sprite3D::getBoundingBox() const
{
    // Placing the meshes for the pose is a cache fill, not a change of the node.
    const AABB box = const_cast<Sprite3D*>(this)->getAABB().transformed(getNodeToParentTransform());
    if (box.isEmpty()) return Rect::ZERO;
    return {box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y};
}

Camera* Sprite3D::getCameraForDrawing() const
{
    if (Camera* own = getDrawCamera()) return own;
    // The cast gives null when the root is not a Scene, as for a node not yet added to one;
    // drawMeshes() then takes the renderer's projection.
    auto* scene = dynamic_cast<Scene*>(getRootNode());
    return scene ? scene->getDefaultCamera() : nullptr;
}

// ---------------------------------------------------------------------------------------------
void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (!renderer || m_meshes.empty()) return;
    const Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b,
                        getDisplayedOpacity());
    for (const auto& mesh : m_meshes) {
        if (mesh->isVisible()) mesh->update(m_pose, color);
    }
    m_command.init(getGlobalZOrder());
    // The matrix is captured by value because the command runs after draw() has returned, when the
    // reference may no longer be valid. `this` is a plain pointer, so the sprite must outlive the
    // queued command.
    m_command.func = [this, renderer, transform]() { drawMeshes(renderer, transform); };
    renderer->addCommand(m_command);
}

void Sprite3D::drawMeshes(Renderer* renderer, const Mat4& transform)
{
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderPositionTextureColor);
    // Leaves before any render state is touched, so the depth test needs no restoring on this
    // path.
    if (!program || !ensureBuffers()) return;
    Camera* camera = getCameraForDrawing();
    const Mat4 projection = camera ? camera->getViewProjectionMatrix() : renderer->getProjection();

    GLStateCache* cache = GLStateCache::getInstance();
    program->use();
    program->setUniformsForBuiltins(projection, transform);
    cache->blendFunc(m_blend);
    renderer->setDepthTest(true);
    renderer->setDepthWrite(true);
    constexpr auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    for (const auto& mesh : m_meshes) {
        if (!mesh->isVisible() || mesh->getIndices().empty()) continue;
        // The shader multiplies by a texture, so a mesh without a picture gets plain white and
        // shows its vertex colours unchanged.
        Texture2D* texture = mesh->getTexture() ? mesh->getTexture() : getWhiteTexture();
        cache->bindTexture2D(0, texture ? texture->getName() : 0);
        const std::vector<V3F_C4B_T2F>& vertices = mesh->getVertices();
        const std::vector<uint16_t>& indices = mesh->getIndices();
        // The buffer must be bound before the glVertexAttribPointer calls below, which record the
        // array buffer bound at that moment; their last argument is then a byte offset into it.
        cache->bindArrayBuffer(m_vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertices.size() * sizeof(V3F_C4B_T2F)),
                     vertices.data(), GL_STREAM_DRAW);
        cache->bindElementArrayBuffer(m_indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STREAM_DRAW);
        glEnableVertexAttribArray(GLProgram::kAttributePosition);
        glEnableVertexAttribArray(GLProgram::kAttributeColor);
        glEnableVertexAttribArray(GLProgram::kAttributeTexCoord);
        glVertexAttribPointer(GLProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
        // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
        glVertexAttribPointer(GLProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
        // With an element buffer bound, the null pointer means offset 0 in that buffer.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                       nullptr);
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices.size());
    }
    // Switched off again so that what is drawn next is not tested against the model's depth.
    renderer->setDepthTest(false);
}

bool Sprite3D::ensureBuffers()
{
    // Created on the first draw rather than in the constructor, as generating buffers needs a
    // current GL context. A name still 0 is requested again at the next draw.
    if (m_vertexBuffer == 0) glGenBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer == 0) glGenBuffers(1, &m_indexBuffer);
    return m_vertexBuffer != 0 && m_indexBuffer != 0;
}

Texture2D* Sprite3D::getWhiteTexture()
{
    // Kept for the process, like the sprites' own.
    static Texture2D* s_white = nullptr;
    if (!s_white) {
        // 2 x 2 texels of 4 bytes each make the 16 values.
        const uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255};
        s_white = Texture2D::createWithData(texels, 2, 2);
        // The extra reference keeps the texture alive for later calls, since the static pointer
        // alone does not own it. After a failed creation the next call tries again.
        if (s_white) s_white->retain();
    }
    return s_white;
}

} // namespace engine
