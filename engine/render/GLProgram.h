#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace engine {

// A linked GLSL ES 1.00 program with the engine's attribute binding and built-in uniforms
// (names in Shaders.h). Main thread only.
class GLProgram : public Ref {
public:
    // Attribute locations bound before linking.
    static constexpr GLuint kAttributePosition = 0;
    static constexpr GLuint kAttributeColor = 1;
    static constexpr GLuint kAttributeTexCoord = 2;

    static constexpr const char* kAttributeNamePosition = "a_position";
    static constexpr const char* kAttributeNameColor = "a_color";
    static constexpr const char* kAttributeNameTexCoord = "a_texCoord";
    static constexpr const char* kUniformNameProjection = "u_projection";
    static constexpr const char* kUniformNameMvpMatrix = "u_mvpMatrix";
    static constexpr const char* kUniformNameTexture = "u_texture";
    static constexpr const char* kUniformNameAlphaThreshold = "u_alphaThreshold";

    // The built-in programs of GLProgramCache.
    static constexpr const char* kShaderPositionTextureColorNoMvp =
        "ShaderPositionTextureColor_noMVP";
    static constexpr const char* kShaderPositionTextureColor = "ShaderPositionTextureColor";
    static constexpr const char* kShaderPositionColor = "ShaderPositionColor";
    static constexpr const char* kShaderPositionColorNoMvp = "ShaderPositionColor_noMVP";
    static constexpr const char* kShaderPositionTextureColorAlphaTest =
        "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* kShaderGray = "gray";

    // Compiles and links; null (with the compiler's log as a diagnostic line) on failure.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Compiles both stages, binds the attributes, links and updates the built-in uniforms.
    [[nodiscard]] bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);

    void use() const;
    [[nodiscard]] GLuint getProgram() const { return m_program; }
    // -1 when the program has no active uniform of that name.
    [[nodiscard]] GLint getUniformLocation(const std::string& name) const;

    // Sets the projection (and the projection times `modelView` where the program takes
    // one) on this program, which must be in use.
    void setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const;
    // The same with the projection of the current render target.
    void setUniformsForBuiltins(const Mat4& modelView) const;

protected:
    GLProgram() = default;
    ~GLProgram() override;

private:
    bool compile(GLuint& shader, GLenum type, const char* source);
    void updateUniforms();

    GLuint m_program = 0;
    GLint m_projectionLocation = -1;
    GLint m_mvpLocation = -1;
    std::unordered_map<std::string, GLint> m_uniformLocations; // active uniforms after link
};

} // namespace engine
