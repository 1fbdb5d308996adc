#pragma once

#include <string>
#include <vector>

#include "engine/render/Image.h"

// One picture that tiles the shots of a round: each shot scaled down into a tile of the same
// size (its shape kept, centred), its name written under it, kColumns tiles a row, in the
// order given. A shot that cannot be read keeps its tile, dark red, with its name.
// Drawn on the CPU with the engine's FreeType fonts, so it needs no GL.
//
//   ContactSheet::writeFromFiles({"out/start.png", "out/end.png"}, "out/contact-sheet.png");
class ContactSheet {
public:
    static constexpr int kColumns = 4;
    static constexpr int kPictureWidth = 180;   // the box a shot is fitted into, pixels
    static constexpr int kPictureHeight = 320;
    static constexpr int kLabelHeight = 24;     // the strip under the picture for its name
    static constexpr int kGap = 10;             // around and between tiles
    static constexpr float kFontSize = 15.0f;

    struct Shot {
        std::string name;
        const engine::Image::Buffer* picture = nullptr;   // straight alpha; null: unreadable
    };

    // The sheet of `shots` (opaque, top row first); false, with `out` empty, when there are
    // no shots.
    [[nodiscard]] static bool compose(const std::vector<Shot>& shots, engine::Image::Buffer& out);
    // Reads every file (named by its file name without the extension), composes the sheet
    // and writes it as PNG. False when there is no file or the sheet cannot be written.
    [[nodiscard]] static bool writeFromFiles(const std::vector<std::string>& paths, const std::string& outPath);

    // Where tile `index`'s picture box and name strip stand on the sheet (pixels, x and y
    // from the top left corner).
    struct Box {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    [[nodiscard]] static Box pictureBox(int index);
    [[nodiscard]] static Box labelBox(int index);
    [[nodiscard]] static int sheetWidth(int shotCount);
    [[nodiscard]] static int sheetHeight(int shotCount);
};
