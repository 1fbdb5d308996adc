/*
 * Reads a file in binary mode, block by block, so line endings arrive as stored.
 */
#include "skeleton/TextFile.h"

#include <cstdio>

namespace skeleton {

bool readTextFile(const std::string& path, std::string& out)
{
    out.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        size_t got = std::fread(buffer, 1, sizeof buffer, file);
        out.append(buffer, got);
        // A short read means either end of file or an error; only ferror tells them apart.
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

} // namespace skeleton
