#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;

// Programs by name, each retained for as long as the cache holds it. The built-in names
// (GLProgram::kShader...) are compiled on first request, so the cache needs a current GL
// context only when a program is asked for. Main thread only.
class GLProgramCache {
public:
    static GLProgramCache* getInstance();

    // The program of that name, compiling a built-in on first use; null for an unknown name
    // (quietly: callers ask before they add their own).
    [[nodiscard]] GLProgram* getGLProgram(const std::string& name);
    // Stores (retains) `program` under `name`, replacing and releasing what was there.
    void addGLProgram(GLProgram* program, const std::string& name);
    // Releases every program; built-ins are compiled again when next asked for.
    void removeAll();

private:
    GLProgramCache() = default;
    GLProgram* createBuiltIn(const std::string& name);

    std::unordered_map<std::string, GLProgram*> m_programs; // retained
};

} // namespace engine
