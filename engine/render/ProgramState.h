#pragma once

#include "engine/base/Ref.h"

namespace engine {

// A program with its own uniform values, attached to a drawn node.
class ProgramState : public Ref {
public:
    ~ProgramState() override = default;
};

} // namespace engine
