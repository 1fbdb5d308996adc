/*
 * Turns a pair of GLSL source strings into a linked program and feeds it the matrices it draws
 * with. Creation compiles both stages, fixes the attribute locations, links, then records the
 * active uniforms in a map from which the built-in locations are taken. Binding and deletion go
 * through GLStateCache, so its record of the program in use stays right. The matrix setters write
 * to whichever program GL has in use, so use() must come first.
 */
#include "engine/render/GLProgram.h"

#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLStateCache.h"

namespace engine {

namespace {

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero, so a length of 1 is an empty log.
    if (length <= 1) return "";
    std::vector<char> text(static_cast<size_t>(length));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return "";
    std::vector<char> text(static_cast<size_t>(length));
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

// A log on one line: the diagnostic channel is line based.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    // A log that ends in a line break now ends in a space; "error\n" comes out as "error".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    auto* program = new (std::nothrow) GLProgram();
    if (program && program->initWithByteArrays(vertexSource, fragmentSource)) {
        program->autorelease();
        return program;
    }
    if (program) program->release();
    return nullptr;
}

GLProgram::~GLProgram()
{
    // After a failed init the name is 0, which deleteProgram ignores.
    GLStateCache::getInstance()->deleteProgram(m_program);
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    if (!vertexSource || !fragmentSource) {
        logDebug("GLProgram::initWithByteArrays", "missing program text");
        return false;
    }
    GLuint vertex = 0;
    GLuint fragment = 0;
    // A failed compile still leaves its shader name in the variable, so both are checked for
    // deletion. When the vertex stage fails, the fragment stage is not tried and stays 0.
    if (!compile(vertex, GL_VERTEX_SHADER, vertexSource) ||
        !compile(fragment, GL_FRAGMENT_SHADER, fragmentSource)) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return false;
    }
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    // Attribute locations take effect only at the link, so these calls must stay ahead of it.
    glBindAttribLocation(m_program, kAttributePosition, kAttributeNamePosition);
    glBindAttribLocation(m_program, kAttributeColor, kAttributeNameColor);
    glBindAttribLocation(m_program, kAttributeTexCoord, kAttributeNameTexCoord);
    glLinkProgram(m_program);
    // The program keeps what it linked; the stages are no longer needed.
    glDetachShader(m_program, vertex);
    glDetachShader(m_program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);

    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        logDebug("GLProgram::initWithByteArrays", "link failed: " + oneLine(programLog(m_program)));
        GLStateCache::getInstance()->deleteProgram(m_program);
        // Cleared so the destructor doesn't delete the same name again, which GL may have given to
        // another program by then.
        m_program = 0;
        return false;
    }
    updateUniforms();
    return true;
}

// Writes the new name to `shader` even on failure, since the log is read from it here and the
// caller has to delete it.
bool GLProgram::compile(GLuint& shader, GLenum type, const char* source)
{
    shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return true;
    const char* stage = type == GL_VERTEX_SHADER ? "vertex" : "fragment";
    logDebug("GLProgram::compile", std::string(stage) + " program: " + oneLine(shaderLog(shader)));
    return false;
}

void GLProgram::updateUniforms()
{
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The reported length includes the closing zero. With no active uniforms the buffer still gets
    // one byte and the loop doesn't run.
    std::vector<char> name(static_cast<size_t>(longest > 0 ? longest : 1));
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(m_program, static_cast<GLuint>(i), longest, &length, &size, &type,
                           name.data());
        std::string uniform(name.data(), static_cast<size_t>(length));
        // Arrays report "name[0]"; both spellings find the first element.
        const size_t bracket = uniform.find('[');
        // An array reported as "u_items[0]" is stored as "u_items", the spelling
        // getUniformLocation then finds.
        if (bracket != std::string::npos) uniform.erase(bracket);
        m_uniformLocations[uniform] = glGetUniformLocation(m_program, uniform.c_str());
    }
    m_projectionLocation = getUniformLocation(kUniformNameProjection);
    m_mvpLocation = getUniformLocation(kUniformNameMvpMatrix);
    const GLint sampler = getUniformLocation(kUniformNameTexture);
    if (sampler >= 0) {
        // glUniform1i writes to the program in use, so this one is bound first, and it stays bound
        // afterwards. The value is kept by the program, so setting unit 0 once after the link is
        // enough.
        use();
        glUniform1i(sampler, 0);
    }
}

void GLProgram::use() const
{
    GLStateCache::getInstance()->useProgram(m_program);
}

GLint GLProgram::getUniformLocation(const std::string& name) const
{
    const auto found = m_uniformLocations.find(name);
    return found == m_uniformLocations.end() ? -1 : found->second;
}

void GLProgram::setUniformsForBuiltins(const Mat4& projection, const Mat4& modelView) const
{
    // A program without one of these uniforms has -1 there; the upload is skipped, and for the
    // second so is the matrix product.
    if (m_projectionLocation >= 0)
        glUniformMatrix4fv(m_projectionLocation, 1, GL_FALSE, projection.m);
    if (m_mvpLocation >= 0) {
        const Mat4 mvp = projection * modelView;
        glUniformMatrix4fv(m_mvpLocation, 1, GL_FALSE, mvp.m);
    }
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView) const
{
    // The projection is read at the time of the call, so the render target's setProjection must
    // come before it.
    setUniformsForBuiltins(GLStateCache::getInstance()->getProjection(), modelView);
}

} // namespace engine
