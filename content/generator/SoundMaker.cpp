/*
 * Produces placeholder tones: toneFor() derives a length and pitch from a path, makeWav() builds
 * the matching WAV bytes in memory, and encodeMp3() turns WAV files into MP3 with a pool of child
 * processes. The caller has to write the WAV bytes to disk before encoding, because the encoder is
 * only given file paths.
 */
#include "content/generator/SoundMaker.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinSeconds = 0.2;
constexpr double kMaxSeconds = 1.0;
constexpr double kMinFrequency = 220.0;
constexpr double kFadeSeconds = 0.02;
constexpr double kAmplitude = 0.4;

// Low byte first, as WAV requires: 22050 is 0x5622 and is written as 22 56.
void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Copies exactly four characters without the terminating zero, hence the space in "fmt ".
void putTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Starts `lame` on one file; the child's id, or -1.
pid_t startEncoder(const SoundMaker::Encoding& item)
{
    std::vector<std::string> args = {"lame", "--quiet", "-m", "m", "-b", "32",
                                     item.wavPath, item.mp3Path};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn
    // call returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

} // namespace

// ---------------------------------------------------------------------------------------------
std::vector<uint8_t> SoundMaker::makeWav(double seconds, double frequency)
{
    // Even a length of zero yields one frame. Half a second gives 11025 frames and 22050 data
    // bytes.
    const auto frames = static_cast<uint32_t>(std::max(1.0, std::round(seconds * kSampleRate)));
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes - 8 + data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);
    put16(out, 2);  // bytes a frame
    put16(out, 16); // bits a sample
    putTag(out, "data");
    put32(out, dataBytes);
    const double fadeFrames = kFadeSeconds * kSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        // Ramps over 441 frames at each end, so the first and last samples are 0 and do not click.
        // Taking the minimum also covers sounds too short for both ramps.
        const double fade = std::min({1.0, i / fadeFrames, (frames - 1 - i) / fadeFrames});
        const double sample = std::sin(2.0 * kPi * frequency * i / kSampleRate) * kAmplitude * fade;
        const auto value = static_cast<int16_t>(std::lround(sample * 32767.0));
        put16(out, static_cast<uint16_t>(value));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
void SoundMaker::toneFor(const std::string& path, double& seconds, double& frequency)
{
    uint32_t hash = 2166136261u;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Whole tenths of a second, and two octaves of pitch in semitones.
    const int tenths = static_cast<int>(hash % 9u);
    seconds = kMinSeconds + tenths * 0.1;
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    // 0 to 24 semitones: 12 gives 440 Hz and 24 gives 880 Hz.
    const int semitones = static_cast<int>((hash >> 8) % 25u);
    frequency = kMinFrequency * std::pow(2.0, semitones / 12.0);
}

// ---------------------------------------------------------------------------------------------
bool SoundMaker::encodeMp3(const std::vector<Encoding>& work, int jobs, std::string& error)
{
    // With no job allowed, nothing would ever start and the loop below would not end.
    if (jobs < 1) jobs = 1;
    std::map<pid_t, size_t> running; // child -> index into work
    size_t next = 0;
    bool ok = true;
    while (next < work.size() || !running.empty()) {
        while (next < work.size() && static_cast<int>(running.size()) < jobs) {
            const pid_t pid = startEncoder(work[next]);
            if (pid < 0) {
                error += "cannot run lame for " + work[next].mp3Path + "\n";
                ok = false;
            } else {
                running[pid] = next;
            }
            ++next;
        }
        // Nothing is running only once every entry has been tried, so the outer loop ends here
        // instead of waiting for a child that does not exist.
        if (running.empty()) continue;
        int status = 0;
        // Waits for any child of the process, so no other code should be waiting for its own
        // children meanwhile.
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            error += "waiting for the encoder failed\n";
            return false;
        }
        const auto found = running.find(done);
        if (found == running.end()) continue;
        // The exit code only means something after a normal exit; a child killed by a signal
        // counts as failed. The other entries are still encoded.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error += "lame failed on " + work[found->second].mp3Path + "\n";
            ok = false;
        }
        running.erase(found);
    }
    return ok;
}
