#pragma once

#include "app/SoundTemplate.h"
#include "bridge/QNAudioController.h"

// The program's one audio controller, which plays the groups of the sound table by key, and
// the preload of the groups every page uses. Lives for the whole run.
class CommonSound {
public:
    static constexpr const char* kCommonSection = "Common";

    // Made on the first call.
    [[nodiscard]] static QNAudioControllerT<SoundTemplate>& sound();

    // Preloads every group of the table's "Common" section.
    static void loadCommonEffect();
};
