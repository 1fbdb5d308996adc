// Feeds arbitrary bytes to the sound-length scanner, as a file of either kind and as each
// kind on its own. A length is never negative except for the unknown mark, and never not a
// number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/AudioLengthScanner.h"

namespace {

void check(double seconds, const char* reader)
{
    if (seconds == engine::AudioLengthScanner::kUnknownDuration) return;
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        std::fprintf(stderr, "%s gave a length of %g s\n", reader, seconds);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using engine::AudioLengthScanner;
    check(AudioLengthScanner::scanDuration(data, size), "scanDuration");
    check(AudioLengthScanner::scanWavDuration(data, size), "scanWavDuration");
    check(AudioLengthScanner::scanMp3Duration(data, size), "scanMp3Duration");
    return 0;
}
