#pragma once

#include <string>

#include "framework/touch/KTLayer.h"

class KTSprite;

// The row of page marks under a paged menu: one small picture per page, the current page's
// mark replaced by a highlighted picture.
//
// Children: the highlighted sprite (z 1, tag -1) and one sprite per mark (z 0, tag = its
// index from 0), marks left to right at the highlighted picture's width plus the spacing.
// The layer is positioned by its centre. A new mark count selects index 1, so a single
// mark shows no highlight; pages and scroll layers rely on that.
class KTTrackBar : public KTLayer {
public:
    static KTTrackBar* create();

    // The layer's initialisation, then positioning by the centre.
    bool init() override;

    // Stores the pictures (copied), the mark scale and the gap between marks, then rebuilds.
    void setSpriteFile(const std::string& normalFile, const std::string& selectedFile, float scale,
                       float spacing);
    // Ignored for n <= 0; otherwise n marks, rebuilt, then index 1 selected.
    void setCount(int n);
    [[nodiscard]] int getCount() const { return m_count; }
    // -1 until something was selected. A rebuild keeps it but shows no highlight until the
    // next selection.
    [[nodiscard]] int getSelectedIndex() const { return m_selectedIndex; }
    // Ignored outside 0..count-1: the previous mark shows again, mark `index` is hidden under
    // the highlighted picture.
    void setSelectIndex(int index);

    // Framework properties, pictures, scale, spacing and count copied, marks rebuilt and the
    // same index selected; autoreleased. The flags are those of copyProperties.
    [[nodiscard]] engine::Node* clone(bool withTouch, bool cloneEngineNodes) override;

protected:
    KTTrackBar() = default;
    ~KTTrackBar() override = default;

private:
    // Removes every child and builds the highlight and the marks again.
    void recreateSprites();

    std::string m_normalFile;
    std::string m_selectedFile;
    float m_scale = 1.0f;
    float m_spacing = 0.0f;
    int m_count = 0;
    int m_selectedIndex = -1;
    KTSprite* m_selectedSprite = nullptr; // a child; null when not built
};
