// Feeds arbitrary bytes to the property-list reader. What it reads is written back and read
// again: the writer must give a file the reader accepts, and the same file again from it
// (the user-defaults store and the sprite sheets live by that).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogToStandardError(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Value root;
    std::string error;
    if (!engine::PropertyList::parse(reinterpret_cast<const char*>(data), size, root, error))
        return 0;
    const std::string written = engine::PropertyList::serialize(root);
    engine::Value again;
    if (!engine::PropertyList::parse(written.data(), written.size(), again, error)) {
        std::fprintf(stderr, "a written property list does not read back: %s\n%s\n",
                     error.c_str(), written.c_str());
        std::abort();
    }
    if (engine::PropertyList::serialize(again) != written) {
        std::fprintf(stderr, "a written property list reads back as another:\n%s\n",
                     written.c_str());
        std::abort();
    }
    return 0;
}
