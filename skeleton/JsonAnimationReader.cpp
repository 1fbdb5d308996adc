/*
 * Turns the JSON object of one animation into an Animation holding a list of timelines. The entry
 * point walks the sections in a fixed order and hands each to a method that appends its timelines
 * to one shared vector. Names in the JSON are resolved to indices or pointers through m_data, so
 * the skeleton's bones, slots, skins, events and constraints have to be loaded first. Errors and
 * skipped parts are reported through m_fields, whose context string says where in the animation
 * the reader is. A failed section makes the whole read return null, so a partly read animation
 * does not get out.
 */
#include "skeleton/JsonAnimationReader.h"

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/VertexAttachment.h"

#include <algorithm>
#include <iterator>

namespace skeleton {

namespace {

using Value = JsonFields::Value;

// The text is not escaped, as the result is used only in messages.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

// Returns null on failure. The order of the timelines follows the order of the sections here, not
// their order in the JSON. m_context keeps the animation's name for the section methods, which
// build their longer contexts from it.
std::unique_ptr<Animation> JsonAnimationReader::read(const std::string& name, const Value& map)
{
    m_context = "animation " + quoted(name);
    const std::string& context = m_context;
    m_fields.setContext(context);
    if (!map.IsObject()) {
        m_fields.fail("must be an object");
        return nullptr;
    }
    std::vector<Timeline> timelines;
    if (const Value* bones = m_fields.object(map, "bones")) {
        if (!readBoneTimelines(*bones, timelines)) return nullptr;
    }
    // The section methods leave their own context behind, such as the last bone's, so it is reset
    // before each lookup; otherwise an error here would name the wrong place.
    m_fields.setContext(context);
    if (const Value* slots = m_fields.object(map, "slots")) {
        if (!readSlotTimelines(*slots, timelines)) return nullptr;
    }
    m_fields.setContext(context);
    const Value* drawOrder = m_fields.array(map, "drawOrder");
    // The second spelling is looked up only when the first gives nothing, so with both present
    // "drawOrder" is the one read.
    if (!drawOrder) drawOrder = m_fields.array(map, "draworder");
    if (drawOrder && !readDrawOrder(*drawOrder, timelines)) return nullptr;
    m_fields.setContext(context);
    if (const Value* events = m_fields.array(map, "events")) {
        if (!readEvents(*events, timelines)) return nullptr;
    }
    m_fields.setContext(context);
    const Value* deform = m_fields.object(map, "deform");
    if (!deform) deform = m_fields.object(map, "ffd"); // the older name
    if (deform && !readDeform(*deform, timelines)) return nullptr;
    m_fields.setContext(context);
    if (const Value* ik = m_fields.object(map, "ik")) {
        if (!readIk(*ik, timelines)) return nullptr;
    }
    m_fields.setContext(context);
    if (const Value* transform = m_fields.object(map, "transform")) {
        if (!readTransform(*transform, timelines)) return nullptr;
    }
    m_fields.setContext(context);
    if (const Value* paths = m_fields.object(map, "paths")) {
        if (!readPaths(*paths, timelines)) return nullptr;
    }
    m_fields.setContext(context);
    // Has to match the lookups above: a section read there but not listed here would also be
    // reported as skipped. Both spellings of the renamed sections are listed.
    static constexpr const char* kKnown[] = {"bones",  "slots", "drawOrder", "draworder", "events",
                                             "deform", "ffd",   "ik",        "transform", "paths"};
    for (const auto& member : map.GetObject()) {
        // A std::string makes std::find compare the text; two const char pointers would be
        // compared by address.
        const std::string key = member.name.GetString();
        if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
            m_fields.skip("timelines " + quoted(key) + " (" + context + ")");
        }
    }
    // A null from the lookups above is taken as an absent section, so this check is what stops the
    // read if one of them recorded an error.
    if (!m_fields.ok()) return nullptr;
    return std::make_unique<Animation>(name, std::move(timelines));
}

// Checks that the key is an object and writes its time to `out`; a key without "time" is at 0.
// Callers pass the time of the key before and clear `first` after each key. Equal times are
// accepted: 0, 0.5, 0.5 passes, while 0.5 followed by 0.4 fails. The first key has nothing to be
// compared with, so its time is not checked for order.
bool JsonAnimationReader::keyTime(const Value& key, float previous, bool first, float& out)
{
    if (!key.IsObject()) return m_fields.fail("every key must be an object");
    out = m_fields.number(key, "time", 0.0f);
    if (!m_fields.ok()) return false;
    if (!first && out < previous) return m_fields.fail("keys are not in time order");
    return true;
}

// Tells the forms of "curve" apart by JSON type: a string, an array of four numbers, or a number
// with its companions. `out` starts as linear, so an absent or null curve and the word "linear"
// need nothing more. Any other type or word fails.
bool JsonAnimationReader::readCurve(const Value& key, Curve& out)
{
    const Value* curve = m_fields.find(key, "curve");
    out = Curve::linear();
    if (!curve || curve->IsNull()) return true;
    if (curve->IsString()) {
        const std::string kind = curve->GetString();
        if (kind == "stepped") {
            out = Curve::stepped();
            return true;
        }
        if (kind == "linear") return true;
        return m_fields.fail("unknown curve " + quoted(kind));
    }
    if (curve->IsArray()) {
        std::vector<float> c;
        if (!m_fields.numbers(key, "curve", c)) return false;
        // The size is checked before c[0] to c[3] are read, as the array may have any length.
        if (c.size() != 4) return m_fields.fail("a curve array needs 4 numbers");
        out = Curve::bezier(c[0], c[1], c[2], c[3]);
        return true;
    }
    if (curve->IsNumber()) {
        // Here "curve" itself is the first control value, and the missing ones default to the
        // straight line's 0, 0, 1, 1. A key with only "curve": 0.25 gives bezier(0.25, 0, 1, 1).
        const float cx1 = m_fields.number(key, "curve", 0.0f);
        const float cy1 = m_fields.number(key, "c2", 0.0f);
        const float cx2 = m_fields.number(key, "c3", 1.0f);
        const float cy2 = m_fields.number(key, "c4", 1.0f);
        if (!m_fields.ok()) return false;
        out = Curve::bezier(cx1, cy1, cx2, cy2);
        return true;
    }
    return m_fields.fail("\"curve\" must be \"stepped\", 4 numbers or a number");
}

// Makes one timeline for each known, non-empty key array of each bone. An unknown bone fails the
// read, but an unknown timeline type is only reported and skipped.
bool JsonAnimationReader::readBoneTimelines(const Value& bones, std::vector<Timeline>& out)
{
    for (const auto& boneEntry : bones.GetObject()) {
        const std::string boneName = boneEntry.name.GetString();
        m_fields.setContext(m_context + ", bone " + quoted(boneName));
        const int boneIndex = m_data.findBoneIndex(boneName);
        if (boneIndex < 0) return m_fields.fail("unknown bone");
        if (!boneEntry.value.IsObject()) return m_fields.fail("must be an object");
        for (const auto& timelineEntry : boneEntry.value.GetObject()) {
            const std::string type = timelineEntry.name.GetString();
            TimelineKind kind;
            // What a missing "x" or "y" means: no change, which is 0 for a translation or shear
            // but 1 for a scale. A scale key with only "y": 2 becomes (1, 2).
            float fallback = 0.0f;
            if (type == "rotate") {
                kind = TimelineKind::Rotate;
            } else if (type == "translate") {
                kind = TimelineKind::Translate;
            } else if (type == "scale") {
                kind = TimelineKind::Scale;
                fallback = 1.0f;
            } else if (type == "shear") {
                kind = TimelineKind::Shear;
            } else {
                m_fields.skip("bone timeline " + quoted(type) + " (" + m_fields.getContext() + ")");
                continue;
            }
            // Checked after the type is known, so an unknown type is skipped whatever its value
            // is.
            if (!timelineEntry.value.IsArray())
                return m_fields.fail(quoted(type) + " must be an array");
            Timeline timeline(kind, boneIndex);
            // Time order is checked within one timeline, so both variables start afresh for each.
            float previous = 0.0f;
            bool first = true;
            for (const Value& key : timelineEntry.value.GetArray()) {
                float time = 0.0f;
                Curve curve;
                if (!keyTime(key, previous, first, time) || !readCurve(key, curve)) return false;
                std::vector<float> values;
                if (kind == TimelineKind::Rotate) {
                    values = {m_fields.number(key, "angle", 0.0f)};
                } else {
                    // Only a translation is a length and follows m_scale; scale factors and shear
                    // angles do not. With m_scale 0.5 a translate key with only "x": 10 becomes
                    // (5, 0).
                    const float scale = kind == TimelineKind::Translate ? m_scale : 1.0f;
                    values = {m_fields.number(key, "x", fallback) * scale,
                              m_fields.number(key, "y", fallback) * scale};
                }
                // The numbers above are used without a check of their own, so this one keeps a key
                // with a bad member out of the timeline.
                if (!m_fields.ok()) return false;
                timeline.addFrame(time, values, curve);
                previous = time;
                first = false;
            }
            // A timeline without keys is dropped, so each one handed on from here has at least one
            // frame.
            if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
        }
    }
    return true;
}

// Works like readBoneTimelines, with slots in place of bones and two families of keys: attachment
// names, which have no curve, and colours, which are eased as floats.
bool JsonAnimationReader::readSlotTimelines(const Value& slots, std::vector<Timeline>& out)
{
    for (const auto& slotEntry : slots.GetObject()) {
        const std::string slotName = slotEntry.name.GetString();
        m_fields.setContext(m_context + ", slot " + quoted(slotName));
        const int slotIndex = m_data.findSlotIndex(slotName);
        if (slotIndex < 0) return m_fields.fail("unknown slot");
        if (!slotEntry.value.IsObject()) return m_fields.fail("must be an object");
        for (const auto& timelineEntry : slotEntry.value.GetObject()) {
            const std::string type = timelineEntry.name.GetString();
            // Unlike for bones, this comes before the type is looked at, so even an unknown slot
            // timeline has to be an array.
            if (!timelineEntry.value.IsArray())
                return m_fields.fail(quoted(type) + " must be an array");
            TimelineKind kind;
            if (type == "attachment") {
                kind = TimelineKind::Attachment;
            } else if (type == "color") {
                kind = TimelineKind::Color;
            } else if (type == "twoColor") {
                kind = TimelineKind::TwoColor;
            } else {
                m_fields.skip("slot timeline " + quoted(type) + " (" + m_fields.getContext() + ")");
                continue;
            }
            Timeline timeline(kind, slotIndex);
            float previous = 0.0f;
            bool first = true;
            for (const Value& key : timelineEntry.value.GetArray()) {
                float time = 0.0f;
                if (!keyTime(key, previous, first, time)) return false;
                // A "curve" on an attachment key is not read, as the frame stores only a time and
                // a name.
                if (kind == TimelineKind::Attachment) {
                    timeline.addAttachmentFrame(time, m_fields.string(key, "name", ""));
                } else {
                    Curve curve;
                    if (!readCurve(key, curve)) return false;
                    std::vector<float> values;
                    // The floats carry no names, so their order is the format of the frame: four
                    // for Color, and for TwoColor the light colour's four followed by the dark
                    // colour's red, green and blue. The dark alpha is dropped, which makes seven.
                    if (kind == TimelineKind::Color) {
                        const engine::Color4F c =
                            m_fields.color(key, "color", engine::Color4F::WHITE);
                        values = {c.r, c.g, c.b, c.a};
                    } else {
                        const engine::Color4F light =
                            m_fields.color(key, "light", engine::Color4F::WHITE);
                        const engine::Color4F dark =
                            m_fields.color(key, "dark", engine::Color4F::BLACK);
                        values = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
                    }
                    if (!m_fields.ok()) return false;
                    timeline.addFrame(time, values, curve);
                }
                // Needed for attachment keys, whose name was read without a check; colour keys
                // have already passed the same test.
                if (!m_fields.ok()) return false;
                previous = time;
                first = false;
            }
            if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
        }
    }
    return true;
}

// Each key lists, in setup slot order, the slots that move and by how many places; the
// other slots keep their relative order in the places left.
bool JsonAnimationReader::readDrawOrder(const Value& keys, std::vector<Timeline>& out)
{
    m_fields.setContext(m_context + ", draw order");
    const size_t slotCount = m_data.getSlots().size();
    // The draw order concerns all slots at once, so there is no target index.
    Timeline timeline(TimelineKind::DrawOrder, -1);
    float previous = 0.0f;
    bool first = true;
    for (const Value& key : keys.GetArray()) {
        float time = 0.0f;
        if (!keyTime(key, previous, first, time)) return false;
        const Value* offsets = m_fields.array(key, "offsets");
        if (!m_fields.ok()) return false;
        // order[i] will be the setup index of the slot drawn in place i. Without "offsets" it
        // stays empty, whereas an empty "offsets" array gives the full list 0, 1, 2 and so on.
        std::vector<int> order;
        if (offsets) {
            // With four slots and slot 2 moved by -2, slots 0 and 1 go to `unchanged`, order[0]
            // becomes 2, and slot 3 joins `unchanged`. Filling from the back puts 3, 1 and 0 into
            // places 3, 2 and 1, so the result is 2, 0, 1, 3.
            order.assign(slotCount, -1);
            std::vector<int> unchanged;
            // The first setup slot not dealt with yet; it only grows.
            size_t original = 0;
            for (const Value& offset : offsets->GetArray()) {
                if (!offset.IsObject()) return m_fields.fail("every offset must be an object");
                const std::string slotName = m_fields.string(offset, "slot", "");
                const int shift = m_fields.integer(offset, "offset", 0);
                if (!m_fields.ok()) return false;
                const int slotIndex = m_data.findSlotIndex(slotName);
                if (slotIndex < 0) return m_fields.fail("unknown slot " + quoted(slotName));
                // Also catches a slot listed twice, since `original` is already past it. The loop
                // below tests for inequality and relies on this: starting beyond slotIndex, it
                // would not stop there.
                if (static_cast<size_t>(slotIndex) < original) {
                    return m_fields.fail("offsets are not in slot order");
                }
                while (original != static_cast<size_t>(slotIndex))
                    unchanged.push_back(static_cast<int>(original++));
                // Signed arithmetic, because the shift may be negative. At this point `original`
                // equals slotIndex.
                const long target = static_cast<long>(original) + shift;
                // The negative case is tested first, as the cast to size_t would turn it into a
                // huge index. The last test refuses a place that an earlier offset has taken.
                if (target < 0 || static_cast<size_t>(target) >= slotCount ||
                    order[static_cast<size_t>(target)] != -1) {
                    return m_fields.fail("offset of slot " + quoted(slotName) + " is out of range");
                }
                // Places the moved slot and steps past it, so it does not end up in `unchanged` as
                // well.
                order[static_cast<size_t>(target)] = static_cast<int>(original++);
            }
            while (original < slotCount)
                unchanged.push_back(static_cast<int>(original++));
            // The test comes before the decrement, so the body runs from slotCount - 1 down to 0
            // and the unsigned index does not wrap inside it. Taking slots from the back while
            // going down keeps their relative order.
            for (size_t i = slotCount; i-- > 0;) {
                if (order[i] != -1) continue;
                // Each listed slot fills one place and the rest are in `unchanged`, so the counts
                // should agree; the test keeps back() off an empty vector.
                if (unchanged.empty()) return m_fields.fail("offsets overlap");
                order[i] = unchanged.back();
                unchanged.pop_back();
            }
        }
        timeline.addDrawOrderFrame(time, std::move(order));
        previous = time;
        first = false;
    }
    if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
    return true;
}

// Gathers all event keys into one timeline without a target. Events are not eased, so a "curve"
// member is not read.
bool JsonAnimationReader::readEvents(const Value& keys, std::vector<Timeline>& out)
{
    m_fields.setContext(m_context + ", events");
    Timeline timeline(TimelineKind::Event, -1);
    float previous = 0.0f;
    bool first = true;
    for (const Value& key : keys.GetArray()) {
        float time = 0.0f;
        if (!keyTime(key, previous, first, time)) return false;
        const std::string name = m_fields.string(key, "name", "");
        if (!m_fields.ok()) return false;
        const EventData* data = m_data.findEvent(name);
        if (!data) return m_fields.fail("unknown event " + quoted(name));
        Event event;
        // The key keeps this pointer rather than a copy, so the event data has to outlive the
        // animation and stay at the same address.
        event.data = data;
        event.time = time;
        // The event's own values serve as the defaults, so a key needs to name only what differs:
        // with a default int of 3, a key without "int" carries 3.
        event.intValue = m_fields.integer(key, "int", data->intValue);
        event.floatValue = m_fields.number(key, "float", data->floatValue);
        event.stringValue = m_fields.string(key, "string", data->stringValue);
        event.volume = m_fields.number(key, "volume", data->volume);
        event.balance = m_fields.number(key, "balance", data->balance);
        if (!m_fields.ok()) return false;
        timeline.addEventFrame(std::move(event));
        previous = time;
        first = false;
    }
    if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
    return true;
}

} // namespace skeleton

namespace skeleton {

// "deform": skin -> slot -> attachment -> keys of {"time", "offset", "vertices", "curve"};
// each key's vertices are offsets from the setup values starting at "offset", the rest 0.
bool JsonAnimationReader::readDeform(const Value& skins, std::vector<Timeline>& out)
{
    for (const auto& skinEntry : skins.GetObject()) {
        const std::string skinName = skinEntry.name.GetString();
        m_fields.setContext(m_context + ", deform skin " + quoted(skinName));
        // Attachments are found through the skin and the slot together, so both have to be
        // resolved before the names below them.
        const Skin* skin = m_data.findSkin(skinName);
        if (!skin) return m_fields.fail("unknown skin");
        if (!skinEntry.value.IsObject()) return m_fields.fail("must be an object");
        for (const auto& slotEntry : skinEntry.value.GetObject()) {
            const std::string slotName = slotEntry.name.GetString();
            m_fields.setContext(m_context + ", deform skin " + quoted(skinName) + ", slot " +
                                quoted(slotName));
            const int slotIndex = m_data.findSlotIndex(slotName);
            if (slotIndex < 0) return m_fields.fail("unknown slot");
            if (!slotEntry.value.IsObject()) return m_fields.fail("must be an object");
            for (const auto& entry : slotEntry.value.GetObject()) {
                const std::string name = entry.name.GetString();
                const Attachment* attachment = skin->getAttachment(slotIndex, name);
                if (!attachment) {
                    // An attachment the reader skipped (or never had): its keys go with it.
                    m_fields.skip("deform keys of attachment " + quoted(name) + " (" +
                                  m_fields.getContext() + ")");
                    continue;
                }
                // Stands guard over the static_cast below. Every type not listed here is treated
                // as a VertexAttachment, so a new type without vertices has to be added to the
                // failing cases.
                switch (attachment->getType()) {
                case AttachmentType::Region:
                case AttachmentType::Point:
                    return m_fields.fail("deform keys for " + quoted(name) +
                                         ", which has no vertices");
                default:
                    break;
                }
                if (!entry.value.IsArray())
                    return m_fields.fail(quoted(name) + " must be an array");
                if (!readDeformTimeline(entry.value, slotIndex,
                                        static_cast<const VertexAttachment&>(*attachment), out)) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Expands each key to a full frame of the attachment's deform length, so frames are equally long
// however few vertices a key lists. Timeline::applyDeform relies on that length when it compares
// it with the shown attachment's.
bool JsonAnimationReader::readDeformTimeline(const Value& keys, int slotIndex,
                                             const VertexAttachment& attachment,
                                             std::vector<Timeline>& out)
{
    Timeline timeline(slotIndex, attachment);
    const size_t length = attachment.getDeformLength();
    float previous = 0.0f;
    bool first = true;
    for (const Value& key : keys.GetArray()) {
        float time = 0.0f;
        Curve curve;
        if (!keyTime(key, previous, first, time) || !readCurve(key, curve)) return false;
        // A key without "vertices" keeps these zeros and so stands for the setup shape, since
        // applyDeform adds the setup values to them.
        std::vector<float> offsets(length, 0.0f);
        if (m_fields.find(key, "vertices")) {
            std::vector<float> values;
            if (!m_fields.numbers(key, "vertices", values)) return false;
            const int start = m_fields.integer(key, "offset", 0);
            if (!m_fields.ok()) return false;
            // `start` is checked first, so that the subtraction of unsigned values cannot wrap.
            // With length 8 and offset 6, two values fit and three fail; an offset of 8 is
            // accepted only with no values.
            if (start < 0 || static_cast<size_t>(start) > length ||
                values.size() > length - static_cast<size_t>(start)) {
                return m_fields.fail("deform vertices run past the attachment's");
            }
            // With length 6, offset 2, values 10 and 20 and m_scale 0.5, the frame is 0, 0, 5, 10,
            // 0, 0.
            for (size_t i = 0; i < values.size(); ++i)
                offsets[static_cast<size_t>(start) + i] = values[i] * m_scale;
        }
        timeline.addFrame(time, offsets, curve);
        previous = time;
        first = false;
    }
    if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
    return true;
}

// Shared by the constraint timelines. Each entry of `values` names a member and gives its default,
// its scale and the number that stands for false. The frame's floats follow the order of that
// table, and Timeline::applyConstraint picks them by position, so the tables in the callers must
// not be reordered on their own.
bool JsonAnimationReader::readValueTimeline(const Value& keys, TimelineKind kind, int target,
                                            const std::vector<KeyValue>& values,
                                            std::vector<Timeline>& out)
{
    if (!keys.IsArray()) return m_fields.fail("keys must be an array");
    Timeline timeline(kind, target);
    float previous = 0.0f;
    bool first = true;
    // One buffer serves all keys: each key overwrites every element, so nothing carries over from
    // the key before.
    std::vector<float> keyed(values.size());
    for (const Value& key : keys.GetArray()) {
        float time = 0.0f;
        Curve curve;
        if (!keyTime(key, previous, first, time) || !readCurve(key, curve)) return false;
        for (size_t i = 0; i < values.size(); ++i) {
            const KeyValue& v = values[i];
            const Value* member = m_fields.find(key, v.name);
            // Booleans become floats so that they fit in the same frame: true is 1 and false is
            // the entry's falseValue, neither of them scaled. "bendPositive": false gives -1,
            // while "compress": false gives 0.
            if (member && member->IsBool()) {
                keyed[i] = member->GetBool() ? 1.0f : v.falseValue;
            } else {
                // A missing member takes this path too, so its default is multiplied by the scale
                // like a written number.
                keyed[i] = m_fields.number(key, v.name, v.fallback) * v.scale;
            }
        }
        if (!m_fields.ok()) return false;
        timeline.addFrame(time, keyed, curve);
        previous = time;
        first = false;
    }
    if (timeline.getFrameCount() > 0) out.push_back(std::move(timeline));
    return true;
}

// The table puts the mix first and the bend direction, compress and stretch after it.
// Timeline::applyConstraint depends on this: it blends value 0 and holds values 1 to 3 from key to
// key.
bool JsonAnimationReader::readIk(const Value& constraints, std::vector<Timeline>& out)
{
    for (const auto& entry : constraints.GetObject()) {
        const std::string name = entry.name.GetString();
        m_fields.setContext(m_context + ", IK constraint " + quoted(name));
        const int index = m_data.findIkConstraintIndex(name);
        if (index < 0) return m_fields.fail("unknown IK constraint");
        // A key without "bendPositive" bends the positive way (+1); false bends the other (-1).
        // Without "compress" or "stretch" a key does neither, as the format has it.
        const std::vector<KeyValue> values = {
            {"mix", 1.0f, 1.0f, 0.0f},
            {"bendPositive", 1.0f, 1.0f, -1.0f},
            {"compress", 0.0f, 1.0f, 0.0f},
            {"stretch", 0.0f, 1.0f, 0.0f},
        };
        if (!readValueTimeline(entry.value, TimelineKind::IkConstraint, index, values, out)) {
            return false;
        }
    }
    return true;
}

// A mix that a key leaves out counts as 1; the constraint's own setup mix is not consulted.
bool JsonAnimationReader::readTransform(const Value& constraints, std::vector<Timeline>& out)
{
    for (const auto& entry : constraints.GetObject()) {
        const std::string name = entry.name.GetString();
        m_fields.setContext(m_context + ", transform constraint " + quoted(name));
        const int index = m_data.findTransformConstraintIndex(name);
        if (index < 0) return m_fields.fail("unknown transform constraint");
        const std::vector<KeyValue> values = {{"rotateMix", 1.0f, 1.0f, 0.0f},
                                              {"translateMix", 1.0f, 1.0f, 0.0f},
                                              {"scaleMix", 1.0f, 1.0f, 0.0f},
                                              {"shearMix", 1.0f, 1.0f, 0.0f}};
        if (!readValueTimeline(entry.value, TimelineKind::TransformConstraint, index, values,
                               out)) {
            return false;
        }
    }
    return true;
}

// Has one level more than the other constraints: each path constraint holds up to three separate
// timelines, for position, spacing and the mixes. They are keyed apart, so each frame has only its
// own one or two floats.
bool JsonAnimationReader::readPaths(const Value& constraints, std::vector<Timeline>& out)
{
    for (const auto& entry : constraints.GetObject()) {
        const std::string name = entry.name.GetString();
        m_fields.setContext(m_context + ", path constraint " + quoted(name));
        const int index = m_data.findPathConstraintIndex(name);
        if (index < 0) return m_fields.fail("unknown path constraint");
        if (!entry.value.IsObject()) return m_fields.fail("must be an object");
        const PathConstraintData& data = m_data.getPathConstraints()[static_cast<size_t>(index)];
        // A position is a distance only in Fixed mode, and a spacing is one in both Length and
        // Fixed mode; fractions of the path must not be scaled. With m_scale 0.5 a Fixed position
        // of 100 becomes 50, while a Percent position of 0.25 stays 0.25.
        const float positionScale = data.positionMode == PositionMode::Fixed ? m_scale : 1.0f;
        const float spacingScale = data.spacingMode == SpacingMode::Percent ? 1.0f : m_scale;
        for (const auto& timelineEntry : entry.value.GetObject()) {
            const std::string type = timelineEntry.name.GetString();
            // Stays true for an unknown type, which is reported as skipped and does not fail the
            // read.
            bool ok = true;
            if (type == "position") {
                ok = readValueTimeline(timelineEntry.value, TimelineKind::PathPosition, index,
                                       {{"position", 0.0f, positionScale, 0.0f}}, out);
            } else if (type == "spacing") {
                ok = readValueTimeline(timelineEntry.value, TimelineKind::PathSpacing, index,
                                       {{"spacing", 0.0f, spacingScale, 0.0f}}, out);
            } else if (type == "mix") {
                ok = readValueTimeline(
                    timelineEntry.value, TimelineKind::PathMix, index,
                    {{"rotateMix", 1.0f, 1.0f, 0.0f}, {"translateMix", 1.0f, 1.0f, 0.0f}}, out);
            } else {
                m_fields.skip("path constraint timeline " + quoted(type) + " (" +
                              m_fields.getContext() + ")");
            }
            if (!ok) return false;
        }
    }
    return true;
}

} // namespace skeleton
