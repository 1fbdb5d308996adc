// The cost of a label's text: drawn again after a change of its words or of several of its
// settings at once (as a layout sets a label up: font, box, alignment, colour, text), plain
// and with an outline and a shadow.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/FontFreeType.h"
#include "engine/scene/Label.h"

namespace {

bool startEngine(benchmark::State& state)
{
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(64, 64);
    if (!director->getOpenGLView()) {
        state.SkipWithError("no OpenGL ES 2");
        return false;
    }
    return true;
}

engine::Label* makeLabel(bool effects)
{
    engine::Label* label =
        engine::Label::createWithTTF("Mermaid", engine::FontFreeType::getDefaultFontFile(), 40.0f);
    label->retain();
    if (effects) {
        label->enableOutline(engine::Color4B(255, 0, 0, 255), 2);
        label->enableShadow(engine::Color4B::BLACK, engine::Size(2.0f, -2.0f));
    }
    return label;
}

// A new text, then its size asked for: one drawing of the text.
void BM_LabelNewText(benchmark::State& state)
{
    if (!startEngine(state)) return;
    engine::Label* label = makeLabel(state.range(0) != 0);
    int round = 0;
    for (auto _ : state) {
        label->setString((++round & 1) ? "Princess of the sea" : "Princess of the bay");
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label->release();
    engine::AutoreleasePool::getInstance()->clear();
}

// Five settings changed together, then the size asked for.
void BM_LabelFiveSettings(benchmark::State& state)
{
    if (!startEngine(state)) return;
    engine::Label* label = makeLabel(state.range(0) != 0);
    int round = 0;
    for (auto _ : state) {
        const bool odd = (++round & 1) != 0;
        label->setDimensions(odd ? 400.0f : 420.0f, 120.0f);
        label->setHorizontalAlignment(odd ? engine::TextHAlignment::Center
                                          : engine::TextHAlignment::Right);
        label->setVerticalAlignment(odd ? engine::TextVAlignment::Center
                                        : engine::TextVAlignment::Bottom);
        label->setTextColor(odd ? engine::Color4B(255, 255, 0, 255) : engine::Color4B::WHITE);
        label->setString(odd ? "Princess of the sea" : "Princess of the bay");
        benchmark::DoNotOptimize(label->getContentSize());
    }
    label->release();
    engine::AutoreleasePool::getInstance()->clear();
}

BENCHMARK(BM_LabelNewText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelFiveSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
