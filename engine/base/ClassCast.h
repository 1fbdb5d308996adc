#pragma once

#include <array>
#include <cstddef>
#include <typeinfo>

namespace engine {

// dynamic_cast<To*>(from) with the answer kept per class. A cast to a class that is not
// the object's own walks the class's whole hierarchy (a string compare at each step), and
// the scene code asks for the same few casts of every node it builds or touches. Where
// To sits in an object depends only on the object's class (no class here inherits
// virtually), so the answer for a class is worked out once, by dynamic_cast, and kept:
// per thread, for the last 32 classes asked about per target type.
template <typename To, typename From> To* classCast(From* from)
{
    if (!from) return nullptr;
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0; // from `from` to its To part
        bool isTo = false;
    };
    constexpr size_t kKnown = 32;
    thread_local std::array<Known, kKnown> t_known;
    thread_local size_t t_next = 0;

    const std::type_info* type = &typeid(*from);
    for (const Known& known : t_known) {
        if (known.type != type) continue;
        if (!known.isTo) return nullptr;
        return reinterpret_cast<To*>(reinterpret_cast<char*>(from) + known.offset);
    }
    To* to = dynamic_cast<To*>(from);
    Known& slot = t_known[t_next++ % kKnown];
    slot.type = type;
    slot.isTo = to != nullptr;
    slot.offset = to ? reinterpret_cast<char*>(to) - reinterpret_cast<char*>(from) : 0;
    return to;
}

} // namespace engine
