#pragma once

#include <string>
#include <vector>

// What content files name other content files, read from their text: the pictures, skeletons
// and nested layouts of a layout, the page pictures of an atlas, the texture of a particle
// file, and the content paths written as string literals in the game's sources. The content
// generator uses it to know what to draw, the content check to know what must exist.
// Pure functions of their input; nothing here throws or touches the file system.
class ContentReferences {
public:
    // The files a version-2 layout refers to.
    struct LayoutFiles {
        std::vector<std::string> files;     // pictures, particle files, nested layouts, maps
        std::vector<std::string> skeletons; // skeleton JSON files ("JsonFile" of a skeleton node)
    };

    // Every "Path" of the layout, in document order; false when the text is not JSON.
    [[nodiscard]] static bool readLayout(const std::string& jsonText, LayoutFiles& out);

    // The page picture names of an atlas: the first line of each block that follows an
    // empty line (or opens the file) and is not a "key: value" line.
    [[nodiscard]] static std::vector<std::string> readAtlasPages(const std::string& atlasText);

    // The texture a particle file needs as a file, relative to the content root: "" when the
    // file embeds its picture or names none. A bare name sits beside the particle file.
    [[nodiscard]] static bool readParticleTexture(const std::string& plistText,
                                                  const std::string& plistPath,
                                                  std::string& texturePath);

    // The atlas beside a skeleton JSON file: ".json" replaced by ".atlas" (first occurrence,
    // as the loader does).
    [[nodiscard]] static std::string atlasOfSkeleton(const std::string& skeletonPath);

    // String literals of a C++ source that are whole content paths: they start with an asset
    // folder (or are a picture of the content root), end in a file extension and hold no
    // printf pattern. A literal of several paths joined by ':' counts each. Comments,
    // character literals and raw strings are skipped.
    [[nodiscard]] static std::vector<std::string> readCodeLiterals(const std::string& sourceText);
    // Whether a literal's text is a content path by the rule above.
    [[nodiscard]] static bool isContentPath(const std::string& text);

    // "a{01..03}.png" -> a01.png, a02.png, a03.png (numbers padded to the first bound's
    // width); several ranges multiply out; text without ranges is itself. A malformed range is
    // kept as literal text.
    [[nodiscard]] static std::vector<std::string> expandRanges(const std::string& pattern);
};
