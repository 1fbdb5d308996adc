// The content generator: builds the content root from content/ at build time.
//
//   kt_content_generator --source <content/> --out <content root> [--sound-table <file>]... [--jobs N]

#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "content/generator/ContentGenerator.h"

// Turns the command line into ContentGenerator::Options, runs the generator once and reports what
// it did. Arguments are read in pairs of flag and value; an unknown flag or a missing root folder
// stops the program before anything is generated. Problems go to stderr and the one-line summary
// to stdout. The exit status is 2 for a bad command line, 1 for a failed run and 0 for success.
int main(int argc, char** argv)
{
    ContentGenerator::Options options;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one job.
    options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--source") {
            options.sourceRoot = value;
        } else if (flag == "--out") {
            options.outputRoot = value;
        } else if (flag == "--sound-table") {
            options.soundTables.push_back(value);
        } else if (flag == "--jobs") {
            int jobs = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
            // The whole value must be a positive number: "8x" stops before the end and "0" is not
            // positive, so both keep the default.
            if (error == std::errc() && end == value.data() + value.size() && jobs > 0) options.jobs = jobs;
        } else {
            std::fprintf(stderr, "content: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    if (options.sourceRoot.empty() || options.outputRoot.empty()) {
        std::fprintf(stderr, "usage: %s --source DIR --out DIR [--sound-table FILE]... [--jobs N]\n",
                     argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    ContentGenerator::Summary summary;
    std::vector<std::string> errors;
    const bool ok = ContentGenerator::run(options, summary, errors);
    for (const std::string& error : errors) std::fprintf(stderr, "content: %s\n", error.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("content: %d pictures, %d sounds, %d copied sources; %d written, %d removed, %.2f s\n",
                summary.pictures, summary.sounds, summary.copies, summary.written, summary.removed,
                seconds);
    return ok ? 0 : 1;
}
