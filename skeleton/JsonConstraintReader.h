#pragma once

#include "skeleton/ConstraintData.h"
#include "skeleton/JsonFields.h"

namespace skeleton {

class SkeletonData;

// Reads a skeleton file's "ik", "transform" and "path" constraint lists against the bones
// and slots already read, positions scaled by `scale`. Part of the skeleton JSON reader.
class JsonConstraintReader {
public:
    JsonConstraintReader(SkeletonData& data, JsonFields& fields, float scale)
        : m_data(data), m_fields(fields), m_scale(scale)
    {}

    // False when malformed; the error is in the fields.
    bool read(const JsonFields::Value& root);

private:
    bool readIk(const JsonFields::Value& map);
    bool readTransform(const JsonFields::Value& map);
    bool readPath(const JsonFields::Value& map);
    // Name, order and "bones" (the names of the bones moved, at least one).
    bool readCommon(const JsonFields::Value& map, const char* kind, ConstraintDataBase& out);
    bool boneIndex(const JsonFields::Value& map, const char* key, int& out);

    SkeletonData& m_data;
    JsonFields& m_fields;
    float m_scale;
    int m_nextOrder = 0; // files without "order" apply constraints in reading order
};

} // namespace skeleton
