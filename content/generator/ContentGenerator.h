#pragma once

#include <map>
#include <string>
#include <vector>

#include "content/generator/PictureList.h"

// Builds the content root from the text sources: copies every source file verbatim, draws
// every picture the picture lists, the layouts, the particle files and the atlases name, and
// makes every sound file the sound table names (plus the extra sound list).
//
// Work already done is skipped: a record file in the output root keeps, for each file made,
// a line describing what it was made from; a file whose line is unchanged is left alone, and
// files of an earlier run that are no longer wanted are removed.
class ContentGenerator {
public:
    struct Options {
        std::string sourceRoot;              // content/ of the repository
        std::vector<std::string> soundTables; // C++ sources whose "sound/..." literals name sounds
        std::string outputRoot;              // the build's content root
        int jobs = 2;                        // encoders run at once
    };

    struct Summary {
        int pictures = 0; // wanted
        int sounds = 0;
        int copies = 0;
        int written = 0; // made or copied on this run
        int removed = 0;
    };

    // False when something could not be read, drawn or written; every problem is one line
    // in `errors`.
    [[nodiscard]] static bool run(const Options& options, Summary& summary,
                                  std::vector<std::string>& errors);

    static constexpr const char* kRecordFile = ".generated";
    // Folders and files under the source root that are inputs of the generator, not content.
    static constexpr const char* kListFolder = "lists";
    static constexpr const char* kGeneratorFolder = "generator";
};
