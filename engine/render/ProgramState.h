#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

class GLProgram;
class Texture2D;

// A program with its own uniform values, attached to a drawn node. Values are kept by name
// and sent each time the state is applied, so nodes sharing one program keep their own
// values. A state without values of its own batches with every other user of its program.
// Main thread only.
class ProgramState : public Ref {
public:
    // A state of its own for the node (values set here concern only its users).
    static ProgramState* create(GLProgram* program);
    // The process-wide state of a cached program (built-ins included) with no values of its
    // own; null when no program has that name.
    static ProgramState* getOrCreateWithGLProgramName(const std::string& name);
    static ProgramState* getOrCreateWithGLProgram(GLProgram* program);

    [[nodiscard]] bool initWithGLProgram(GLProgram* program);

    [[nodiscard]] GLProgram* getGLProgram() const { return m_program; }
    // -1 when the program has no uniform of that name.
    [[nodiscard]] GLint getUniformLocation(const std::string& name) const;

    // Each returns false (quietly) when the program has no such uniform.
    bool setUniformFloat(const std::string& name, float value);
    bool setUniformVec2(const std::string& name, const Vec2& value);
    bool setUniformVec3(const std::string& name, const Vec3& value);
    bool setUniformVec4(const std::string& name, const Vec4& value);
    bool setUniformMat4(const std::string& name, const Mat4& value);
    // The texture (retained) is bound to a unit of its own, from 1 up (unit 0 is the node's
    // own picture), unless a unit is given.
    bool setUniformTexture(const std::string& name, Texture2D* texture);
    bool setUniformTexture(const std::string& name, Texture2D* texture, unsigned unit);

    // True once a value was set: the renderer then batches by state instead of by program.
    [[nodiscard]] bool hasUniforms() const { return !m_uniforms.empty(); }

    // Uses the program, sets the built-in matrices for `transform` (the node's transform;
    // the identity for world-space vertices) and the current target's projection, then every
    // value held here.
    void apply(const Mat4& transform) const;
    // Only the values held here; the program must be in use.
    void applyUniforms() const;

protected:
    ProgramState() = default;
    ~ProgramState() override;

private:
    enum class UniformType { Float, Vec2, Vec3, Vec4, Mat4, Texture };
    struct Uniform {
        std::string name;
        GLint location = -1;
        UniformType type = UniformType::Float;
        float values[16] = {};
        Texture2D* texture = nullptr; // retained
        unsigned unit = 0;
    };

    Uniform* slotFor(const std::string& name, UniformType type);
    unsigned nextTextureUnit() const;

    GLProgram* m_program = nullptr; // retained
    std::vector<Uniform> m_uniforms;
};

} // namespace engine
