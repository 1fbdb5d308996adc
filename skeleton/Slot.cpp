/*
 * Gives a slot its setup colours at construction and on request, leaving its attachment alone.
 */
#include "skeleton/Slot.h"

namespace skeleton {

Slot::Slot(const SlotData& data, Bone& bone) : m_data(data), m_bone(bone)
{
    setColorsToSetupPose();
}

void Slot::setColorsToSetupPose()
{
    m_color = m_data.color;
    m_darkColor = m_data.darkColor;
}

} // namespace skeleton
