#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Node;
class Renderer;
class RenderTexture;
class Sprite;
class Touch;
} // namespace engine

class KTCanvas;
class KTLayerJson;
class KTSprite;
struct KTTouchEvent;

enum ModelType : int {
    ModelSpa = 0,
    ModelMakeup = 1,
};

// The key of an effect texture. Values 7 and 8 are not used.
enum RenderType : int {
    RenderNone = 0,
    RenderConditioner = 1,
    RenderSoot = 2,
    RenderFaceMask = 3,
    RenderEyePouch = 4,
    RenderFacial = 5,
    RenderFoundation = 6,
    RenderEyebrow = 9,
    RenderEyeLiner = 10,
    RenderEyeShadow = 11,
    RenderMascara = 12,
    RenderBlusherBlink = 13,
    RenderBlusherMatte = 14,
    RenderLipMatte = 15,
    RenderLipBlink = 16,
    RenderPaste = 17,
};

// The princess's head on the spa and makeup pages: the head's layout, and the effects the
// player's tools leave on it.
//
// Every effect (conditioner, soot, mask, eye pouches, cream, and the makeup layers) is a
// render texture put in the layout in place of the layout's own picture of that effect. A
// tool paints with an invisible canvas (the hair canvas for the conditioner, else the face
// canvas) fed with the tool's touches; while the finger moves, a preview texture shows the
// tool's picture cut to the painted area (redrawn at most every 100 ms, in the frame's
// visit), and when the finger lifts the preview is merged into the effect's texture.
// Erasing tools cut the painted area out of other effect textures.
//
// On the spa the model also runs the small simulations: soap foam on the face and
// shampoo foam on the hair (eyes shut while there is any), water drops, rinsing the hair,
// cucumber slices on the eyes and plucking brow hairs.
//
// The makeup textures live in g_makeUpVector for the run, so a later makeup page and the
// dress-up and show pages see the makeup done before. Main thread only.
class FaceModel : public KTLayer {
public:
    // ---- fixed values ----
    // The model's node name (the round scripts touch the face in its space).
    static constexpr const char* kNodeName = "face_model";
    static constexpr const char* kSpaLayout = "json/spa_model.json";
    static constexpr const char* kFaceRectsLayout = "json/face_rects.json";
    static constexpr const char* kHairRectsLayout = "json/hair_rects.json";
    static constexpr const char* kFacePen = "dotGray.png";
    static constexpr const char* kRinseDot = "dotWhite.png";
    static constexpr const char* kHairPen = "03_spa/12_brush/conditinerBrush.png";
    static constexpr const char* kFaceBubble = "03_spa/02_soap/bubble.png";
    static constexpr const char* kHairBubble = "03_spa/01_washHair/bubble01.png";
    static constexpr const char* kWaterDrop = "03_spa/03_wash/water.png";
    static constexpr const char* kSparkle = "03_spa/11_cream/openning.png";
    static constexpr const char* kBrowParticle = "particles/eyebrow.plist";
    static constexpr const char* kFoamSound = "Spa:spa_002";
    static constexpr int kZCanvas = 1000;
    static constexpr int kZFaceBubbles = 1000;
    static constexpr int kZHairBubbles = 1002;
    static constexpr int kZWater = 999;
    static constexpr int kZSparkle = 1000;
    static constexpr int kZBrowParticle = 100;
    static constexpr int kZFallingCuke = 1000;
    static constexpr int kTagRinseDot = 100; // the rinse dot's repeating action
    static constexpr int kTagFacialFade = 1001;
    static constexpr long kDrawingThrottleMs = 100;
    static constexpr int64_t kAddBubbleMs = 20;
    static constexpr int64_t kRemoveBubbleMs = 100;
    static constexpr int64_t kAddWaterMs = 800;
    static constexpr int64_t kRemoveWaterMs = 20;
    static constexpr int64_t kBrowMs = 800;
    static constexpr size_t kMaxFaceBubbles = 300; // more than this: no new one
    static constexpr size_t kMaxHairBubbles = 600;
    static constexpr size_t kMaxWaterDrops = 3;
    static constexpr int kSparkleCount = 30;
    static constexpr float kSparkleShare = 40.0f; // percent of the canvas, above which
    static constexpr int kPaintedAlpha = 50;      // a canvas pixel above this is painted
    static constexpr float kRinseStep = 0.005f;
    static constexpr size_t kMakeupLayerCount = 8;

    // The model of `type` around `layout` (which becomes its child); null without a layout
    // or when the set-up fails.
    static FaceModel* create(KTLayerJson* layout, ModelType type);
    [[nodiscard]] bool init(KTLayerJson* layout, ModelType type);

    // ---- placement ----
    // Up by dy, the background down by dy (it stays where it was).
    void setPositionYOffset(float dy);
    // To `scale` in 0.5 s and, unless `offset` is zero, by `offset` in 0.5 s.
    void move(float scale, const engine::Vec2& offset);
    void moveNear(float scale, const engine::Vec2& offset) { move(scale, offset); }
    void moveFar(float scale, const engine::Vec2& offset) { move(scale, offset); }
    [[nodiscard]] engine::Rect getFaceRect() const; // world coordinates
    [[nodiscard]] engine::Rect getHairRect() const; // "hair01", world coordinates
    [[nodiscard]] engine::Rect getFaceRectInLayout() const { return m_faceRect; }
    [[nodiscard]] KTSprite* getHair3() const { return m_hair03; }
    [[nodiscard]] KTLayerJson* getLayout() const { return m_layout; }
    [[nodiscard]] ModelType getModelType() const { return m_modelType; }

    // ---- painting ----
    // Each picks the hair canvas for RenderConditioner, else the face canvas; a null touch
    // skips the canvas call.
    void doCanvasTouchBegan(engine::Touch* touch);
    void doCanvasTouchMoved(engine::Touch* touch);
    // Ends the stroke and merges the preview into the current type's texture (or only
    // clears the stroke without a picture or a texture).
    void doCanvasTouchEnded(engine::Touch* touch);
    // A new pen of `file` at `size` for the current canvas; the drawing offset; pen active.
    void setCanvasPen(const char* file, const engine::Vec2& offset, float size);
    void setDrawingOffset(const engine::Vec2& offset);
    [[nodiscard]] const engine::Vec2& getDrawingOffset() const { return m_drawingOffset; }
    virtual KTSprite* getCurSpriteImage() { return m_curSpriteImage; }
    // Held; null clears it.
    virtual void setCurSpriteImage(KTSprite* sprite);
    virtual RenderType getCurRenderType() { return m_curRenderType; }
    virtual void setCurRenderType(RenderType type) { m_curRenderType = type; }
    // The two types the current tool erases; RenderNone for none.
    void setBeClearedRender(RenderType first, RenderType second);
    [[nodiscard]] RenderType getBeClearedRender(int index) const;
    // No type, nothing erased, no offset, no picture.
    void clearRenderData();
    // A clone of the layout node of that type (shown), or null for types without a node.
    [[nodiscard]] KTSprite* getSpriteCloneByRenderType(RenderType type);
    void setEffectiveDrawing(bool effective, float delaySec);
    [[nodiscard]] bool isEffectiveDrawing() const { return m_effectiveDrawing; }
    [[nodiscard]] bool isPenActive() const { return m_penActive; }
    // The share of the canvas's pixels with alpha above 50, in percent; the painted pixels
    // (column by column, row 0 at the top) go to `points` when given. 0 for a canvas
    // without picture.
    [[nodiscard]] float getCanvasEffectiveRate(KTCanvas* canvas, std::vector<engine::Vec2>* points);
    void removeMask();
    void removeConditioner();
    // The effect texture of a type, or null.
    [[nodiscard]] engine::RenderTexture* getRenderTexture(RenderType type) const;
    [[nodiscard]] KTCanvas* getFaceCanvas() const { return m_faceCanvas; }
    [[nodiscard]] KTCanvas* getHairCanvas() const { return m_hairCanvas; }
    [[nodiscard]] engine::RenderTexture* getFacePreview() const { return m_facePreview; }
    [[nodiscard]] engine::RenderTexture* getHairPreview() const { return m_hairPreview; }
    [[nodiscard]] bool isFacialFading() const { return m_fadingFacial != nullptr; }

    // ---- eyes, hair and face parts ----
    // The closed eyes go away only while no foam is on the face or the hair.
    void eyeOpen();
    void eyeClose();
    [[nodiscard]] bool isEyeClosed() const;
    // 1 dry, 2 washed, 3 finished; the same status again does nothing.
    void setHairStatus(int status);
    [[nodiscard]] int getHairStatus() const { return m_hairStatus; }
    // One rinsing step at the touch (needs used conditioner and the dry hair shown).
    void hairChange(engine::Touch* touch);
    void setUsedConditioner(bool used) { m_usedConditioner = used; }
    [[nodiscard]] bool isUsedConditioner() const { return m_usedConditioner; }
    void setHairFadeEnable(bool enabled);
    [[nodiscard]] bool isHairFadeEnabled() const { return m_hairFadeEnabled; }
    [[nodiscard]] float getHairProgress() const { return m_hairProgress; }
    void playConditionerSound(engine::Touch* touch);
    void changeEyeTo(const std::string& name);
    void changeHairTo(const std::string& name);
    void changeNodeTo(KTSprite* sprite, const std::string& name);
    // On the makeup model: the first eyes, the model's own hair, every effect cleared.
    void resetFace();
    void playWaterAni() {}
    void stopWaterAni() {}

    // ---- foam and water ----
    void setBubbleName(const std::string& name) { m_bubbleName = name; }
    [[nodiscard]] const std::string& getBubbleName() const { return m_bubbleName; }
    void addBubble(engine::Touch* touch);
    void removeBubble(engine::Touch* touch);
    void removeAllBubble();
    void addHairBubble(engine::Touch* touch);
    void removeHairBubble(engine::Touch* touch);
    void removeAllHairBubble();
    void addWater(engine::Touch* touch, float seconds);
    void removeWater(engine::Touch* touch);
    void addWaterRandom(int count);
    [[nodiscard]] bool isNoBubbles() const { return m_noBubbles; }
    [[nodiscard]] KTLayer* getFaceBubbleLayer() const { return m_faceBubbleLayer; }
    [[nodiscard]] KTLayer* getHairBubbleLayer() const { return m_hairBubbleLayer; }
    [[nodiscard]] KTLayer* getWaterLayer() const { return m_waterLayer; }
    [[nodiscard]] const std::vector<engine::Rect>& getFaceBubbleRects() const
    {
        return m_faceBubbleRects;
    }
    [[nodiscard]] const std::vector<engine::Rect>& getHairBubbleRects() const
    {
        return m_hairBubbleRects;
    }

    // ---- cucumbers ----
    [[nodiscard]] KTSprite* getCuke1() const { return m_cuke01; }
    [[nodiscard]] KTSprite* getCuke2() const { return m_cuke02; }
    virtual KTSprite* getCuke1Object() { return m_cuke1Object; }
    virtual void setCuke1Object(KTSprite* sprite) { m_cuke1Object = sprite; }
    virtual KTSprite* getCuke2Object() { return m_cuke2Object; }
    virtual void setCuke2Object(KTSprite* sprite) { m_cuke2Object = sprite; }
    // The slice on the face falls off and its menu item comes back.
    void restoreCukeObject(KTSprite* faceSlice, KTSprite* menuObject, bool visible);
    void removeCuke(engine::Touch* touch);
    void removeAllCuke();
    void onCukeClick(engine::Node* node, KTTouchEvent* event);

    // ---- brows ----
    // Plucks at most one hair near the touch, at most one per 800 ms.
    void removeEyebrow(engine::Touch* touch, bool* removed);
    [[nodiscard]] const std::vector<KTSprite*>& getBrowHairs() const { return m_browHairs; }

    // ---- engine node ----
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    FaceModel() = default;
    ~FaceModel() override;

private:
    // set-up
    void resetFields();
    void initSpa();
    void initMakeup();
    void initCanvas();
    engine::RenderTexture* makeEffectTexture(KTSprite* node, const engine::Size& size,
                                             const engine::Vec2& centreInLayout, int zOrder);
    void initSpaEffect(RenderType type, const char* nodeName);
    void initHairCanvas(KTSprite* conditionerNode, const engine::Vec2& lowerLeft,
                        const engine::Size& size);
    void initCukes();
    void initBrows();
    void initBubbleAreas();
    void initWaterLayer();
    static std::vector<engine::Rect> readAreas(const char* file, int count);

    // painting
    [[nodiscard]] KTCanvas* currentCanvas() const;
    [[nodiscard]] engine::RenderTexture* currentPreview() const;
    [[nodiscard]] engine::Vec2 savedCanvasPosition(KTCanvas* canvas) const;
    void drawCanvasEffectToRender(engine::RenderTexture* texture, KTCanvas* canvas, bool replace,
                                  engine::Sprite* picture);
    void refreshPreview();
    void mergePreview(engine::RenderTexture* target, engine::RenderTexture* preview,
                      KTCanvas* canvas);
    void clearTexture(engine::RenderTexture* texture);
    void startFacialFade();
    void facialFadeStep();
    void finishFacialFade();
    void addSparkles(KTCanvas* canvas, const std::vector<engine::Vec2>& painted);
    void rinseDotStep();

    // foam, water, brows
    [[nodiscard]] engine::Vec2 touchIn(engine::Node* space, engine::Touch* touch) const;
    static bool inAreas(const std::vector<engine::Rect>& areas, const engine::Vec2& point);
    static engine::Vec2 randomSpread();
    void putBubble(KTLayer* layer, const std::string& file, const engine::Vec2& at, float scale);
    static void shrinkAway(engine::Node* node, float seconds);
    void dropCuke(KTSprite* faceSlice);

    std::string m_bubbleName;
    KTSprite* m_curSpriteImage = nullptr; // retained
    KTSprite* m_cuke1Object = nullptr;
    KTSprite* m_cuke2Object = nullptr;
    RenderType m_curRenderType = RenderNone;
    bool m_hairFadeEnabled = false;
    float m_hairProgress = 0.0f;
    bool m_usedConditioner = false;
    bool m_penActive = false;
    engine::Vec2 m_drawingOffset;
    KTLayerJson* m_layout = nullptr; // child
    engine::Rect m_faceRect;         // layout coordinates
    ModelType m_modelType = ModelSpa;
    KTCanvas* m_faceCanvas = nullptr; // child of the layout
    KTSprite* m_rinseDot = nullptr;   // child of the layout (spa)
    int m_hairStatus = 0;
    engine::RenderTexture* m_facePreview = nullptr;            // child of the layout
    std::unordered_map<int, engine::RenderTexture*> m_renders; // each retained
    KTCanvas* m_hairCanvas = nullptr;                          // child of the layout (spa)
    engine::RenderTexture* m_hairPreview = nullptr;            // child of the layout (spa)
    engine::Vec2 m_faceCanvasPosition;
    engine::Vec2 m_hairCanvasPosition;
    std::vector<engine::Rect> m_faceBubbleRects;
    int64_t m_bubbleTimeMs = 0;
    bool m_noBubbles = true;
    std::vector<engine::Rect> m_hairBubbleRects;
    KTLayer* m_hairBubbleLayer = nullptr; // child of the layout
    KTLayer* m_faceBubbleLayer = nullptr; // child of the layout
    int64_t m_waterTimeMs = 0;
    KTLayer* m_waterLayer = nullptr;    // child of the layout
    std::vector<KTSprite*> m_browHairs; // each retained
    int64_t m_browTimeMs = 0;
    KTSprite* m_fadingFacial = nullptr; // retained while the cream fades
    int m_facialFadeSteps = 0;
    RenderType m_clearedRenders[2] = {RenderNone, RenderNone};
    bool m_effectiveDrawing = false;
    // layout nodes
    KTSprite* m_hair01 = nullptr;
    KTSprite* m_hair02 = nullptr;
    KTSprite* m_hair03 = nullptr;
    KTSprite* m_eyeClose = nullptr;
    KTSprite* m_cuke01 = nullptr;
    KTSprite* m_cuke02 = nullptr;
};
