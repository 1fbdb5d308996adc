/*
 * Turns the three constraint lists of a parsed skeleton into constraint records appended to the
 * shared SkeletonData. read() walks the lists in a fixed sequence and hands each object to the
 * reader for its kind, which fills the common part through readCommon(), then its own fields, and
 * adds the record last. Names are resolved to indices on the spot, so bones and slots must already
 * be in the data. Errors collect in the shared JsonFields, which lets a run of field reads be
 * followed by a single ok() check. A failure stops the whole read, but constraints added before it
 * stay in the data.
 */
#include "skeleton/JsonConstraintReader.h"

#include "skeleton/SkeletonData.h"

namespace skeleton {

namespace {

using Value = JsonFields::Value;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

bool JsonConstraintReader::read(const Value& root)
{
    // Pairs a list's key with the member function that reads one of its entries, so the loop below
    // serves all three kinds.
    struct Section {
        const char* key;
        bool (JsonConstraintReader::*read)(const Value&);
    };
    // Without "order" values, IK constraints come first, then transform, then path ones.
    static constexpr Section kSections[] = {{"ik", &JsonConstraintReader::readIk},
                                            {"transform", &JsonConstraintReader::readTransform},
                                            {"path", &JsonConstraintReader::readPath}};
    for (const Section& section : kSections) {
        m_fields.setContext(section.key);
        const Value* list = m_fields.array(root, section.key);
        // A null list can mean absent or malformed; ok() tells them apart, and only an absent list
        // is skipped.
        if (!m_fields.ok()) return false;
        if (!list) continue;
        for (const Value& map : list->GetArray()) {
            // Set again for each entry because readCommon() replaces the context with the previous
            // constraint's name.
            m_fields.setContext(section.key);
            if (!map.IsObject()) return m_fields.fail("every constraint must be an object");
            if (!(this->*section.read)(map)) return false;
        }
    }
    return true;
}

bool JsonConstraintReader::boneIndex(const Value& map, const char* key, int& out)
{
    const std::string name = m_fields.string(map, key, "");
    if (!m_fields.ok()) return false;
    out = m_data.findBoneIndex(name);
    if (out < 0) return m_fields.fail("unknown bone " + quoted(name));
    return true;
}

bool JsonConstraintReader::readCommon(const Value& map, const char* kind, ConstraintDataBase& out)
{
    out.name = m_fields.string(map, "name", "");
    if (!m_fields.ok()) return false;
    if (out.name.empty()) return m_fields.fail("a constraint has no name");
    // From here on errors name the constraint itself, which is why the readers call this method
    // before reading their own fields.
    m_fields.setContext(std::string(kind) + " constraint " + quoted(out.name));
    if (m_fields.boolean(map, "skin", false)) {
        m_fields.skip(std::string("skin-only ") + kind + " constraint " + quoted(out.name) +
                      " (always active here)");
    }
    // The counter advances even when "order" is given, and it runs on across the three lists.
    // Three constraints with no order, order 5 and no order get 0, 5 and 2.
    out.order = m_fields.integer(map, "order", m_nextOrder);
    ++m_nextOrder;
    const Value* bones = m_fields.array(map, "bones");
    if (!m_fields.ok()) return false;
    if (!bones || bones->Empty()) return m_fields.fail("no \"bones\"");
    for (const Value& name : bones->GetArray()) {
        if (!name.IsString()) return m_fields.fail("\"bones\" must hold bone names");
        const int index = m_data.findBoneIndex(name.GetString());
        if (index < 0) return m_fields.fail("unknown bone " + quoted(name.GetString()));
        // File order is kept, and readIk() relies on it to tell parent from child.
        out.boneIndices.push_back(index);
    }
    return true;
}

bool JsonConstraintReader::readIk(const Value& map)
{
    IkConstraintData ik;
    if (!readCommon(map, "IK", ik) || !boneIndex(map, "target", ik.targetIndex)) return false;
    if (ik.boneIndices.size() > 2) return m_fields.fail("IK moves one or two bones");
    // With bones resolved to 3 and 4, bone 4 must have parentIndex 3; listing them as 4, 3 is
    // rejected.
    if (ik.boneIndices.size() == 2 &&
        m_data.getBones()[static_cast<size_t>(ik.boneIndices[1])].parentIndex !=
            ik.boneIndices[0]) {
        return m_fields.fail("the second bone must be the first one's child");
    }
    ik.mix = m_fields.number(map, "mix", 1.0f);
    ik.bendDirection = m_fields.boolean(map, "bendPositive", true) ? 1 : -1;
    ik.compress = m_fields.boolean(map, "compress", false);
    ik.stretch = m_fields.boolean(map, "stretch", false);
    ik.uniform = m_fields.boolean(map, "uniform", false);
    if (!m_fields.ok()) return false;
    // Added only after every field has been read without error, so a half-read constraint doesn't
    // reach the data.
    m_data.addIkConstraint(std::move(ik));
    return true;
}

bool JsonConstraintReader::readTransform(const Value& map)
{
    TransformConstraintData t;
    if (!readCommon(map, "transform", t) || !boneIndex(map, "target", t.targetIndex)) return false;
    t.local = m_fields.boolean(map, "local", false);
    t.relative = m_fields.boolean(map, "relative", false);
    t.offsetRotation = m_fields.number(map, "rotation", 0.0f);
    // Only x and y are lengths and take the scale: at scale 0.5, an x of 40 becomes 20. Rotation,
    // scale and shear offsets are kept as written.
    t.offsetX = m_fields.number(map, "x", 0.0f) * m_scale;
    t.offsetY = m_fields.number(map, "y", 0.0f) * m_scale;
    t.offsetScaleX = m_fields.number(map, "scaleX", 0.0f);
    t.offsetScaleY = m_fields.number(map, "scaleY", 0.0f);
    t.offsetShearY = m_fields.number(map, "shearY", 0.0f);
    t.rotateMix = m_fields.number(map, "rotateMix", 1.0f);
    t.translateMix = m_fields.number(map, "translateMix", 1.0f);
    t.scaleMix = m_fields.number(map, "scaleMix", 1.0f);
    t.shearMix = m_fields.number(map, "shearMix", 1.0f);
    if (!m_fields.ok()) return false;
    m_data.addTransformConstraint(std::move(t));
    return true;
}

bool JsonConstraintReader::readPath(const Value& map)
{
    PathConstraintData p;
    if (!readCommon(map, "path", p)) return false;
    // Here "target" names a slot, not a bone, so boneIndex() can't be used.
    const std::string slotName = m_fields.string(map, "target", "");
    if (!m_fields.ok()) return false;
    p.targetSlotIndex = m_data.findSlotIndex(slotName);
    if (p.targetSlotIndex < 0) return m_fields.fail("unknown slot " + quoted(slotName));

    const std::string position = m_fields.string(map, "positionMode", "percent");
    const std::string spacing = m_fields.string(map, "spacingMode", "length");
    const std::string rotate = m_fields.string(map, "rotateMode", "tangent");
    // Checked before the comparisons so that a failed read isn't reported as an unknown mode.
    if (!m_fields.ok()) return false;
    if (position == "fixed") {
        p.positionMode = PositionMode::Fixed;
    } else if (position == "percent") {
        p.positionMode = PositionMode::Percent;
    } else {
        return m_fields.fail("unknown position mode " + quoted(position));
    }
    if (spacing == "length") {
        p.spacingMode = SpacingMode::Length;
    } else if (spacing == "fixed") {
        p.spacingMode = SpacingMode::Fixed;
    } else if (spacing == "percent") {
        p.spacingMode = SpacingMode::Percent;
    } else {
        return m_fields.fail("unknown spacing mode " + quoted(spacing));
    }
    if (rotate == "tangent") {
        p.rotateMode = RotateMode::Tangent;
    } else if (rotate == "chain") {
        p.rotateMode = RotateMode::Chain;
    } else if (rotate == "chainScale") {
        p.rotateMode = RotateMode::ChainScale;
    } else {
        return m_fields.fail("unknown rotate mode " + quoted(rotate));
    }
    p.offsetRotation = m_fields.number(map, "rotation", 0.0f);
    p.position = m_fields.number(map, "position", 0.0f);
    // Depends on the mode parsed above. At scale 0.5 a fixed position of 200 becomes 100, while a
    // percent position of 0.25 stays 0.25.
    if (p.positionMode == PositionMode::Fixed) p.position *= m_scale;
    p.spacing = m_fields.number(map, "spacing", 0.0f);
    // Both Length and Fixed spacings are scaled; only Percent is left alone.
    if (p.spacingMode != SpacingMode::Percent) p.spacing *= m_scale;
    p.rotateMix = m_fields.number(map, "rotateMix", 1.0f);
    p.translateMix = m_fields.number(map, "translateMix", 1.0f);
    if (!m_fields.ok()) return false;
    m_data.addPathConstraint(std::move(p));
    return true;
}

} // namespace skeleton
