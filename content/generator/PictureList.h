#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one generated picture looks like.
struct PictureSpec {
    enum class Shape {
        Box,   // rounded panel with a darker border and its label written across it
        Solid, // fully opaque panel with the label (backgrounds, stencils)
        Disc,  // hard-edged disc, opaque inside (dots, pens)
        Soft,  // disc with an opaque centre fading out to the edge (brushes, particles)
        Frame, // opaque border around a transparent middle, the label along the top
        Clear, // every pixel transparent
    };

    std::string path; // relative to the content root
    int width = 96;
    int height = 96;
    Shape shape = Shape::Box;
    bool hasColour = false; // else a colour is derived from the path
    uint32_t colour = 0;    // 0xRRGGBB
    std::string label;      // "" writes the file's name without its extension

    // One line describing every property, to tell whether an existing file is current.
    [[nodiscard]] std::string describe() const;
};

// The picture lists under content/lists/: one picture (or a numbered series) a line,
//
//   path [WIDTHxHEIGHT] [box|solid|disc|soft|frame|clear] [#RRGGBB] [label=TEXT]
//
// where the path may hold ranges ("tiara{01..06}.png") and the label runs to the line's end
// ("label=" followed by nothing keeps the picture unlabelled). '#' at the start of a line
// begins a comment. Unlisted pictures that layouts name get defaultFor().
class PictureList {
public:
    // Appends the pictures of `text`; each bad line adds "file:line: why" to `errors` and is
    // skipped.
    static void parse(const std::string& text, const std::string& fileName,
                      std::vector<PictureSpec>& out, std::vector<std::string>& errors);
    // A 96 x 96 labelled box.
    [[nodiscard]] static PictureSpec defaultFor(const std::string& path);

private:
    [[nodiscard]] static bool parseLine(const std::string& line, std::vector<PictureSpec>& out,
                                        std::string& error);
};
