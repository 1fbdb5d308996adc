#include "app/CommonSound.h"

#include <string>
#include <vector>

QNAudioControllerT<SoundTemplate>& CommonSound::sound()
{
    static QNAudioControllerT<SoundTemplate> s_sound;
    return s_sound;
}

void CommonSound::loadCommonEffect()
{
    // Copy the keys first: the section list is the table's shared buffer, and a preload may
    // query the table again.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kCommonSection)) {
        if (record) keys.push_back(record->key);
    }
    QNAudioControllerT<SoundTemplate>& controller = sound();
    for (const std::string& key : keys) controller.preloadOne(key);
}
