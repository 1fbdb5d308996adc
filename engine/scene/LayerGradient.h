#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/LayerColor.h"

namespace engine {

// A layer shaded from a start colour to an end colour along a direction: the start colour
// lies where the vector comes from, the end colour where it points. The default vector
// (0, -1) runs from the top (start) to the bottom (end). The start colour is the node's
// colour; start and end have opacities of their own, both multiplied by the node's displayed
// opacity.
//
// With compressed interpolation (the default) a diagonal vector reaches the full start and
// end colours at the corners it runs between; without it the vector's unit length is used
// and the corners stop short of them.
class LayerGradient : public LayerColor {
public:
    // White to black, top to bottom, window size.
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    using LayerColor::initWithColor;
    [[nodiscard]] virtual bool initWithColor(const Color4B& start, const Color4B& end,
                                             const Vec2& vector);

    void setStartColor(const Color3B& color) { setColor(color); }
    [[nodiscard]] const Color3B& getStartColor() const { return getColor(); }
    void setEndColor(const Color3B& color) { m_endColor = color; }
    [[nodiscard]] const Color3B& getEndColor() const { return m_endColor; }
    void setStartOpacity(uint8_t opacity) { m_startOpacity = opacity; }
    [[nodiscard]] uint8_t getStartOpacity() const { return m_startOpacity; }
    void setEndOpacity(uint8_t opacity) { m_endOpacity = opacity; }
    [[nodiscard]] uint8_t getEndOpacity() const { return m_endOpacity; }
    // A zero vector draws nothing.
    void setVector(const Vec2& vector) { m_vector = vector; }
    [[nodiscard]] const Vec2& getVector() const { return m_vector; }
    void setCompressedInterpolation(bool compressed) { m_compressed = compressed; }
    [[nodiscard]] bool isCompressedInterpolation() const { return m_compressed; }

protected:
    LayerGradient() = default;
    ~LayerGradient() override = default;

    void computeCornerColors(Color4B corners[4]) const override;

private:
    Color3B m_endColor = Color3B::BLACK;
    uint8_t m_startOpacity = 255;
    uint8_t m_endOpacity = 255;
    Vec2 m_vector{0.0f, -1.0f};
    bool m_compressed = true;
};

} // namespace engine
