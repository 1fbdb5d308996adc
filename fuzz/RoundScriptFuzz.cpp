// Feeds arbitrary bytes to the round-script reader. Every command it reads is written back
// as a line and read again: the line must give the same command, so a recorded round plays
// as it was recorded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/RoundScript.h"

namespace {

bool sameCommand(const RoundScript::Command& a, const RoundScript::Command& b)
{
    return a.kind == b.kind && a.from == b.from && a.to == b.to && a.seconds == b.seconds &&
           a.yes == b.yes && a.name == b.name && a.page == b.page;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const RoundScript script =
        RoundScript::parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const RoundScript::Command& command : script.getCommands()) {
        const std::string line = RoundScript::format(command);
        const RoundScript again = RoundScript::parse(line);
        if (again.getCommands().size() != 1 || !again.getProblems().empty() ||
            !sameCommand(again.getCommands().front(), command)) {
            std::fprintf(stderr, "the command of line %d does not read back from \"%s\"\n",
                         command.line, line.c_str());
            std::abort();
        }
        (void)RoundScript::isValidShotName(command.name);
    }
    return 0;
}
