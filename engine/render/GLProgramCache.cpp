/*
 * Keeps one compiled program per name and hands it out on request. A lookup tries the map first,
 * and only on a miss goes to the table of built-in sources, compiles the match and stores it.
 * Programs added by callers share the same map, so one stored under a built-in name is returned in
 * its place.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Shaders.h"

namespace engine {

GLProgramCache* GLProgramCache::getInstance()
{
    // Never destroyed: programs die with the process's GL context.
    static GLProgramCache* s_instance = new GLProgramCache();
    return s_instance;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name)
{
    const auto found = m_programs.find(name);
    if (found != m_programs.end()) return found->second;
    GLProgram* program = createBuiltIn(name);
    // A failed compile isn't stored, so the next request for the name compiles again.
    if (program) addGLProgram(program, name);
    return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name)
{
    if (!program) {
        logDebug("GLProgramCache::addGLProgram", "no program for " + name);
        return;
    }
    // A new name starts as a null slot; an existing one still holds the program to be replaced.
    GLProgram*& slot = m_programs[name];
    assignRetained(slot, program);
}

void GLProgramCache::removeAll()
{
    // The map holds plain pointers, so clearing it alone would leave the references held.
    for (auto& entry : m_programs)
        entry.second->release();
    m_programs.clear();
}

GLProgram* GLProgramCache::createBuiltIn(const std::string& name)
{
    struct BuiltIn {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    const BuiltIn builtIns[] = {
        {GLProgram::kShaderPositionTextureColorNoMvp, shaders::kPositionTextureColorNoMvpVertex,
         shaders::kPositionTextureColorFragment},
        {GLProgram::kShaderPositionTextureColor, shaders::kPositionTextureColorVertex,
         shaders::kPositionTextureColorFragment},
        {GLProgram::kShaderPositionColor, shaders::kPositionColorVertex,
         shaders::kPositionColorFragment},
        {GLProgram::kShaderPositionColorNoMvp, shaders::kPositionColorNoMvpVertex,
         shaders::kPositionColorFragment},
        {GLProgram::kShaderPositionTextureColorAlphaTest, shaders::kPositionTextureColorNoMvpVertex,
         shaders::kPositionTextureColorAlphaTestFragment},
        {GLProgram::kShaderGray, shaders::kPositionTextureColorNoMvpVertex, shaders::kGrayFragment},
    };
    for (const BuiltIn& builtIn : builtIns) {
        // Compares the text, not the pointers, since `name` is a std::string.
        if (name == builtIn.name)
            return GLProgram::createWithByteArrays(builtIn.vertex, builtIn.fragment);
    }
    return nullptr;
}

} // namespace engine
