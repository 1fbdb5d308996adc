#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skeleton {

class AttachmentLoader;
class SkeletonData;

// Reads skeleton files of the version-3 JSON format (3.5 to 3.8): "skeleton", "bones",
// "slots" (with two-colour "dark"), "ik", "transform" and "path" constraints, "skins" (either
// the object keyed by skin name or the array of {"name", "attachments"}) with region, mesh,
// linked mesh, bounding box, path, point and clipping attachments, "events" (with audio) and
// "animations" (bone rotate / translate / scale / shear, slot attachment / color / twoColor,
// deform, drawOrder, events, IK, transform and path constraint keys; linear, "stepped" and
// Bezier curves in both encodings).
//
// What a file holds that this runtime cannot use (an unknown attachment type or timeline)
// is skipped, the rest read; getSkipped() lists it, and readSkeletonDataFile writes it as one
// diagnostic line naming the file.
//
// Attachments are made by the loader (for an atlas loader: a missing region is an error).
// One reader per parse, no shared state: readers on different threads run at once safely.
class SkeletonJson {
public:
    explicit SkeletonJson(AttachmentLoader& loader) : m_loader(loader) {}

    // Multiplies every length and position read (bones, attachments, translate and deform
    // keys, constraint offsets); 1 by default. Set before reading.
    void setScale(float scale) { m_scale = scale; }
    [[nodiscard]] float getScale() const { return m_scale; }

    // Null when the text is not a readable skeleton file; getError() then says why.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);

    // Empty after a successful read.
    [[nodiscard]] const std::string& getError() const { return m_error; }
    // What the last read skipped, each thing once.
    [[nodiscard]] const std::vector<std::string>& getSkipped() const { return m_skipped; }

private:
    AttachmentLoader& m_loader;
    float m_scale = 1.0f;
    std::string m_error;
    std::vector<std::string> m_skipped;
};

} // namespace skeleton
