#pragma once

#include "skeleton/JsonFields.h"
#include "skeleton/Timeline.h"

#include <memory>
#include <string>

namespace skeleton {

class Animation;
class SkeletonData;
class VertexAttachment;

// Reads one entry of a skeleton file's "animations" against the bones, slots and events
// already read. Part of the skeleton JSON reader.
class JsonAnimationReader {
public:
    // Translate and deform keys (and path positions and spacings in fixed units) are scaled
    // by `scale`.
    JsonAnimationReader(const SkeletonData& data, JsonFields& fields, float scale)
        : m_data(data), m_fields(fields), m_scale(scale)
    {}

    // Null when malformed; the error is in the fields.
    std::unique_ptr<Animation> read(const std::string& name, const JsonFields::Value& map);

private:
    bool readBoneTimelines(const JsonFields::Value& bones, std::vector<Timeline>& out);
    bool readSlotTimelines(const JsonFields::Value& slots, std::vector<Timeline>& out);
    bool readDrawOrder(const JsonFields::Value& keys, std::vector<Timeline>& out);
    bool readEvents(const JsonFields::Value& keys, std::vector<Timeline>& out);
    bool readDeform(const JsonFields::Value& skins, std::vector<Timeline>& out);
    bool readDeformTimeline(const JsonFields::Value& keys, int slotIndex,
                            const VertexAttachment& attachment, std::vector<Timeline>& out);
    bool readIk(const JsonFields::Value& constraints, std::vector<Timeline>& out);
    bool readTransform(const JsonFields::Value& constraints, std::vector<Timeline>& out);
    bool readPaths(const JsonFields::Value& constraints, std::vector<Timeline>& out);
    // One number of each key of a value timeline: its name, the value when missing, a scale,
    // and for true / false members the value false stands for (true is 1).
    struct KeyValue {
        const char* name;
        float fallback;
        float scale;
        float falseValue;
    };
    bool readValueTimeline(const JsonFields::Value& keys, TimelineKind kind, int target,
                           const std::vector<KeyValue>& values, std::vector<Timeline>& out);
    bool readCurve(const JsonFields::Value& key, Curve& out);
    // Each key's "time", checked to be in order.
    bool keyTime(const JsonFields::Value& key, float previous, bool first, float& out);

    const SkeletonData& m_data;
    JsonFields& m_fields;
    float m_scale;
    std::string m_context; // "animation \"name\"", the prefix of every error text
};

} // namespace skeleton
