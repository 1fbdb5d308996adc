#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace skeleton {

class AttachmentLoader;
class SkeletonData;

// Reads skeleton files of the version-3 JSON format: "skeleton", "bones", "slots", "skins"
// (either the object keyed by skin name or the array of {"name", "attachments"}), "events"
// and "animations" (bone rotate / translate / scale / shear, slot attachment / color /
// twoColor, drawOrder, events; linear, "stepped" and Bezier curves in both encodings).
// Constraints, deform keys, path and clipping attachments are skipped.
//
// Attachments are made by the loader (for an atlas loader: a missing region is an error).
// One reader per parse, no shared state: readers on different threads run at once safely.
class SkeletonJson {
public:
    explicit SkeletonJson(AttachmentLoader& loader) : m_loader(loader) {}

    // Null when the text is not a readable skeleton file; getError() then says why.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json);
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& path);

    // Empty after a successful read.
    [[nodiscard]] const std::string& getError() const { return m_error; }

private:
    AttachmentLoader& m_loader;
    std::string m_error;
};

} // namespace skeleton
