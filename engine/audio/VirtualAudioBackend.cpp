#include "engine/audio/VirtualAudioBackend.h"

#include "engine/audio/MixerSession.h"
#include "engine/base/Log.h"

namespace engine {

// -------------------------------------------------------------------------------------------
bool VirtualAudioBackend::open()
{
    // The mixer only decodes here; without it lengths come from the file headers.
    if (!MixerSession::open(true))
        logDebug("VirtualAudioBackend::open", "no SDL audio; sound lengths come from file headers");
    return true;
}

void VirtualAudioBackend::close()
{
    MixerSession::close();
}

bool VirtualAudioBackend::startVoice(int, const AudioClip&, bool, float)
{
    return true;
}

} // namespace engine
