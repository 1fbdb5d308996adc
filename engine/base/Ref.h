#pragma once

namespace engine {

// Intrusive reference count shared by every engine and framework object.
// A new object starts with one reference, owned by whoever called `new`; `create(...)`
// hands that reference to the autorelease pool, which drops it at the end of the frame.
class Ref {
public:
    void retain();
    void release();                  // deletes the object when the count reaches zero
    Ref* autorelease();              // the current pool releases it once when drained
    [[nodiscard]] unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

public:
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    unsigned m_referenceCount = 1;
};

// Retains `next`, releases `current`, stores `next`: the one-line setter for kept pointers.
template <typename T>
void assignRetained(T*& current, T* next)
{
    if (current == next) return;
    if (next) next->retain();
    if (current) current->release();
    current = next;
}

} // namespace engine
