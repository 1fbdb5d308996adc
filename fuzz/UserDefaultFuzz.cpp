// Feeds arbitrary bytes to the user-defaults store as its file: reads every kind of value
// under the keys the game uses (and the first keys of the file), changes one, writes the
// store and reads it back. What was set must come back after the write.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "fuzz/FuzzFiles.h"

namespace {

constexpr const char* kStoreFile = "data/UserDefault.xml";
const char* const kKeys[] = {"language", "sound", "music", "first_run", "level", "volume", ""};

void readAll(engine::UserDefault* store, const std::string& key)
{
    (void)store->getBoolForKey(key, true);
    (void)store->getIntegerForKey(key, -7);
    (void)store->getFloatForKey(key, 0.5f);
    (void)store->getStringForKey(key, "none");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogToStandardError(false);
    fuzzfiles::makeRoot("defaults");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzfiles::writeFile(kStoreFile, data, size);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setFilePath(path);
    for (const char* key : kKeys)
        readAll(store, key);
    const engine::ValueMap file = engine::FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(data), size);
    int seen = 0;
    for (const auto& entry : file) {
        if (++seen > 8) break;
        readAll(store, entry.first);
    }

    store->setIntegerForKey("level", 12);
    store->setStringForKey("name", "\xe5\xb0\x8f <&> \"x\"");
    (void)store->flush();
    store->setFilePath(path); // as at a restart
    if (store->getIntegerForKey("level") != 12 ||
        store->getStringForKey("name") != "\xe5\xb0\x8f <&> \"x\"") {
        std::fprintf(stderr, "the store lost what was set across a write\n");
        std::abort();
    }
    store->reset();
    return 0;
}
