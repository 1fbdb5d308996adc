#pragma once

#include "skeleton/JsonFields.h"
#include "skeleton/Timeline.h"

#include <memory>
#include <string>

namespace skeleton {

class Animation;
class SkeletonData;

// Reads one entry of a skeleton file's "animations" against the bones, slots and events
// already read. Part of the skeleton JSON reader.
class JsonAnimationReader {
public:
    JsonAnimationReader(const SkeletonData& data, JsonFields& fields)
        : m_data(data), m_fields(fields)
    {}

    // Null when malformed; the error is in the fields.
    std::unique_ptr<Animation> read(const std::string& name, const JsonFields::Value& map);

private:
    bool readBoneTimelines(const JsonFields::Value& bones, std::vector<Timeline>& out);
    bool readSlotTimelines(const JsonFields::Value& slots, std::vector<Timeline>& out);
    bool readDrawOrder(const JsonFields::Value& keys, std::vector<Timeline>& out);
    bool readEvents(const JsonFields::Value& keys, std::vector<Timeline>& out);
    bool readCurve(const JsonFields::Value& key, Curve& out);
    // Each key's "time", checked to be in order.
    bool keyTime(const JsonFields::Value& key, float previous, bool first, float& out);

    const SkeletonData& m_data;
    JsonFields& m_fields;
    std::string m_context; // "animation \"name\"", the prefix of every error text
};

} // namespace skeleton
