#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// The pool that `Ref::autorelease` fills. The director drains it at the end of every
// frame; tests drain it whenever they step a frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every pooled object once. Objects autoreleased while draining (by a
    // destructor) stay in the pool for the next drain.
    void clear();
    [[nodiscard]] bool contains(const Ref* object) const;
    [[nodiscard]] size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;     // each entry owns one reference
};

} // namespace engine
