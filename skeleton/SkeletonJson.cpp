/*
 * Turns the JSON text of a skeleton file into a SkeletonData. Each parse gets a Reader of its own,
 * which takes the sections in a fixed order, because later ones look up by name what earlier ones
 * added: slots need bones, skins need slots, linked meshes need the finished skins. The Reader and
 * the constraint and animation readers share one JsonFields, which holds the error, the list of
 * skipped parts and the context that tells where in the file reading stands. A failure in one
 * section ends the parse with null, while an unknown section or attachment type is only noted as
 * skipped.
 */
#include "skeleton/SkeletonJson.h"

#include "skeleton/AttachmentLoader.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/ClippingAttachment.h"
#include "skeleton/JsonAnimationReader.h"
#include "skeleton/JsonConstraintReader.h"
#include "skeleton/JsonFields.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/PointAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/TextFile.h"

#include "engine/base/Log.h"

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace skeleton {

namespace {

using Value = JsonFields::Value;

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A linked mesh waits for every skin to be read before it finds its parent.
struct PendingLink {
    // Not owned. The skin holds the mesh, and moving its unique_ptr there does not change the
    // address, so the pointer is still good in linkMeshes().
    MeshAttachment* mesh;
    std::string skinName; // empty: the default skin
    // The key of the parent within its skin, not the name stored in the attachment.
    std::string parentName;
    // The slot of the linked mesh, in which the parent is looked up too: a mesh can only link to
    // one in the same slot.
    int slotIndex;
    bool inheritDeform;
};

// One parse: the document's sections in order, each checked before the next is read.
class Reader {
public:
    // Keeps a reference to the loader, which must live as long as the Reader. The scale applies to
    // positions and lengths, not to angles, scale factors or weights.
    Reader(AttachmentLoader& loader, float scale) : m_loader(loader), m_scale(scale) {}

    // Runs the whole parse and hands the result over. Meant for one call per Reader: the pending
    // links and the notes in m_fields are not cleared between calls. On null, getError() tells
    // why.
    std::unique_ptr<SkeletonData> read(std::string_view json)
    {
        rapidjson::Document document;
        // Iterative parsing: a deeply nested (broken) file cannot exhaust a worker's stack.
        document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
        if (document.HasParseError()) {
            // The offset counts from the start of the text, so the message leads to the broken
            // place even in a file written on one line.
            m_fields.fail(std::string("JSON error at offset ") +
                          std::to_string(document.GetErrorOffset()) + ": " +
                          rapidjson::GetParseError_En(document.GetParseError()));
            return nullptr;
        }
        if (!document.IsObject()) {
            m_fields.fail("the file must hold a JSON object");
            return nullptr;
        }
        m_data = std::make_unique<SkeletonData>();
        noteUnknownSections(document);
        // The order matters and || stops at the first failure. Bones come first, since slots name
        // them; skins need slot indices; linkMeshes() needs the complete set of skins; animations
        // come last, when what they may refer to is in m_data.
        if (!readInfo(document) || !readBones(document) || !readSlots(document) ||
            !JsonConstraintReader(*m_data, m_fields, m_scale).read(document) ||
            !readEvents(document) || !readSkins(document) || !linkMeshes() ||
            !readAnimations(document)) {
            return nullptr;
        }
        // Leaves m_data empty; the caller is now the sole owner.
        return std::move(m_data);
    }

    [[nodiscard]] const std::string& getError() const { return m_fields.getError(); }
    // Parts of the file that were read past without an error. It may be filled even when the parse
    // failed later on.
    [[nodiscard]] const std::vector<std::string>& getSkipped() const
    {
        return m_fields.getSkipped();
    }

private:
    // Compares the top-level keys with the sections handled here and notes the rest, so that a
    // file with extra data still loads. It never fails the parse.
    void noteUnknownSections(const Value& root)
    {
        static constexpr const char* kKnown[] = {"skeleton", "bones",     "slots",
                                                 "ik",       "transform", "path",
                                                 "skins",    "events",    "animations"};
        for (const auto& member : root.GetObject()) {
            const std::string key = member.name.GetString();
            if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown)) {
                m_fields.skip("section " + quoted(key));
            }
        }
    }

    // Reads the optional header and refuses a file of another major version before its bones are
    // looked at.
    bool readInfo(const Value& root)
    {
        m_fields.setContext("skeleton");
        const Value* info = m_fields.object(root, "skeleton");
        // A null section has two meanings, told apart by ok(): false after an error, true when the
        // section is simply not there. The other section readers use the same pair of tests.
        if (!m_fields.ok()) return false;
        if (!info) return true;
        const std::string version = m_fields.string(*info, "spine", "");
        // The dot is part of the test: "3.8" passes, while "30.1" and a bare "3" fail. A file that
        // states no version is accepted.
        if (!version.empty() && version.compare(0, 2, "3.") != 0) {
            return m_fields.fail("version " + version + " is not a version-3 file");
        }
        m_data->setInfo(version, m_fields.string(*info, "hash", ""),
                        m_fields.string(*info, "images", ""), m_fields.number(*info, "width", 0.0f),
                        m_fields.number(*info, "height", 0.0f));
        return m_fields.ok();
    }

    // Adds the bones in file order, so that each parent's index is smaller than those of its
    // children. A skeleton without bones is an error, unlike one without slots, events, skins or
    // animations.
    bool readBones(const Value& root)
    {
        m_fields.setContext("bones");
        const Value* bones = m_fields.array(root, "bones");
        if (!m_fields.ok()) return false;
        if (!bones || bones->Empty()) return m_fields.fail("the skeleton has no bones");
        for (const Value& map : bones->GetArray()) {
            // Back to the general context, since the loop's last pass left the previous bone's
            // name there and this bone has no name yet.
            m_fields.setContext("bones");
            if (!map.IsObject()) return m_fields.fail("every bone must be an object");
            BoneData bone;
            bone.name = m_fields.string(map, "name", "");
            if (!m_fields.ok()) return false;
            if (bone.name.empty()) return m_fields.fail("a bone has no name");
            m_fields.setContext("bone " + quoted(bone.name));
            const std::string parent = m_fields.string(map, "parent", "");
            if (!parent.empty()) {
                // Parents come before their children in the file.
                bone.parentIndex = m_data->findBoneIndex(parent);
                if (bone.parentIndex < 0)
                    return m_fields.fail("unknown parent bone " + quoted(parent));
            }
            // Only the length and the position are distances and take the loader's scale. With a
            // scale of 0.5, a bone of length 80 becomes 40 while a rotation of 90 stays 90.
            bone.length = m_fields.number(map, "length", 0.0f) * m_scale;
            bone.x = m_fields.number(map, "x", 0.0f) * m_scale;
            bone.y = m_fields.number(map, "y", 0.0f) * m_scale;
            bone.rotation = m_fields.number(map, "rotation", 0.0f);
            bone.scaleX = m_fields.number(map, "scaleX", 1.0f);
            bone.scaleY = m_fields.number(map, "scaleY", 1.0f);
            bone.shearX = m_fields.number(map, "shearX", 0.0f);
            bone.shearY = m_fields.number(map, "shearY", 0.0f);
            if (m_fields.boolean(map, "skin", false)) {
                // The bone is still added below; the note only records that its skin-only setting
                // has no effect.
                m_fields.skip("skin-only bone " + quoted(bone.name) + " (always active here)");
            }
            if (!readTransformMode(map, bone.transformMode)) return false;
            // One check covers the number fields above: each falls back to a default, and an error
            // is remembered by m_fields until here. It must come before addBone(), so that a
            // half-read bone is not stored.
            if (!m_fields.ok()) return false;
            m_data->addBone(std::move(bone));
        }
        return true;
    }

    // Sets mode from the "transform" name or, when that is missing, from two older flags. An
    // unknown name is an error rather than a silent fallback to Normal.
    bool readTransformMode(const Value& map, TransformMode& mode)
    {
        const std::string name = m_fields.string(map, "transform", "");
        if (!m_fields.ok()) return false;
        if (name.empty()) {
            // Older files say which parts of the parent's transform are not inherited.
            const bool rotation = m_fields.boolean(map, "inheritRotation", true);
            const bool scale = m_fields.boolean(map, "inheritScale", true);
            // Both flags default to true, so a bone with neither is Normal. With only
            // "inheritRotation" set to false the result is NoRotationOrReflection; with both set
            // to false it is OnlyTranslation, which is why that case is tested first.
            if (!rotation && !scale) {
                mode = TransformMode::OnlyTranslation;
            } else if (!rotation) {
                mode = TransformMode::NoRotationOrReflection;
            } else if (!scale) {
                mode = TransformMode::NoScale;
            } else {
                mode = TransformMode::Normal;
            }
            return m_fields.ok();
        }
        struct Name {
            const char* text;
            TransformMode mode;
        };
        static constexpr Name kNames[] = {
            {"normal", TransformMode::Normal},
            {"onlyTranslation", TransformMode::OnlyTranslation},
            {"noRotationOrReflection", TransformMode::NoRotationOrReflection},
            {"noScale", TransformMode::NoScale},
            {"noScaleOrReflection", TransformMode::NoScaleOrReflection},
        };
        for (const Name& n : kNames) {
            if (name == n.text) {
                mode = n.mode;
                return true;
            }
        }
        return m_fields.fail("unknown transform " + quoted(name));
    }

    // Adds the slots in file order, which is also the setup draw order. The section may be
    // missing.
    bool readSlots(const Value& root)
    {
        m_fields.setContext("slots");
        const Value* slots = m_fields.array(root, "slots");
        if (!m_fields.ok()) return false;
        if (!slots) return true;
        for (const Value& map : slots->GetArray()) {
            m_fields.setContext("slots");
            if (!map.IsObject()) return m_fields.fail("every slot must be an object");
            SlotData slot;
            slot.name = m_fields.string(map, "name", "");
            if (!m_fields.ok()) return false;
            if (slot.name.empty()) return m_fields.fail("a slot has no name");
            m_fields.setContext("slot " + quoted(slot.name));
            const std::string boneName = m_fields.string(map, "bone", "");
            if (!m_fields.ok()) return false;
            slot.boneIndex = m_data->findBoneIndex(boneName);
            // A slot without a "bone" ends up here as well: the name looked up is then empty, and
            // readBones() accepts no bone with an empty name.
            if (slot.boneIndex < 0) return m_fields.fail("unknown bone " + quoted(boneName));
            slot.color = m_fields.color(map, "color", engine::Color4F::WHITE);
            // The presence of the field is what turns on the dark tint, even when its colour is
            // black.
            if (m_fields.find(map, "dark")) {
                slot.hasDarkColor = true;
                slot.darkColor = m_fields.color(map, "dark", engine::Color4F::BLACK);
                // The dark tint's alpha is fixed at 1, whatever the file gives.
                slot.darkColor.a = 1.0f;
            }
            // Kept as a name and not resolved, because the skins that hold the attachments are
            // read later.
            slot.attachmentName = m_fields.string(map, "attachment", "");
            const std::string blend = m_fields.string(map, "blend", "normal");
            if (!m_fields.ok()) return false;
            if (blend == "normal") {
                slot.blendMode = BlendMode::Normal;
            } else if (blend == "additive") {
                slot.blendMode = BlendMode::Additive;
            } else if (blend == "multiply") {
                slot.blendMode = BlendMode::Multiply;
            } else if (blend == "screen") {
                slot.blendMode = BlendMode::Screen;
            } else {
                return m_fields.fail("unknown blend mode " + quoted(blend));
            }
            m_data->addSlot(std::move(slot));
        }
        return true;
    }

    // The events are one object whose keys are the event names; each value holds the defaults for
    // its event.
    bool readEvents(const Value& root)
    {
        m_fields.setContext("events");
        const Value* events = m_fields.object(root, "events");
        if (!m_fields.ok()) return false;
        if (!events) return true;
        for (const auto& entry : events->GetObject()) {
            auto event = std::make_unique<EventData>();
            event->name = entry.name.GetString();
            m_fields.setContext("event " + quoted(event->name));
            if (!entry.value.IsObject()) return m_fields.fail("must be an object");
            event->intValue = m_fields.integer(entry.value, "int", 0);
            event->floatValue = m_fields.number(entry.value, "float", 0.0f);
            event->stringValue = m_fields.string(entry.value, "string", "");
            event->audioPath = m_fields.string(entry.value, "audio", "");
            event->volume = m_fields.number(entry.value, "volume", 1.0f);
            event->balance = m_fields.number(entry.value, "balance", 0.0f);
            if (!m_fields.ok()) return false;
            m_data->addEvent(std::move(event));
        }
        return true;
    }

    // Skins come as {"skinName": {slot: {attachment: {...}}}} or, in later files, as
    // [{"name": "skinName", "attachments": {slot: {attachment: {...}}}}].
    bool readSkins(const Value& root)
    {
        m_fields.setContext("skins");
        const Value* skins = m_fields.find(root, "skins");
        if (!skins || skins->IsNull()) return true;
        if (skins->IsObject()) {
            for (const auto& entry : skins->GetObject()) {
                if (!readSkin(entry.name.GetString(), entry.value)) return false;
            }
            return true;
        }
        if (skins->IsArray()) {
            for (const Value& map : skins->GetArray()) {
                m_fields.setContext("skins");
                if (!map.IsObject()) return m_fields.fail("every skin must be an object");
                const std::string name = m_fields.string(map, "name", "");
                if (!m_fields.ok()) return false;
                if (name.empty()) return m_fields.fail("a skin has no name");
                for (const char* list : {"bones", "ik", "transform", "path"}) {
                    // Bones and constraints a skin turns on: this runtime keeps them on always.
                    if (m_fields.find(map, list)) {
                        m_fields.skip("skin-only " + std::string(list) + " of skin " +
                                      quoted(name) + " (always active here)");
                    }
                }
                const Value* attachments = m_fields.find(map, "attachments");
                if (!attachments || attachments->IsNull()) {
                    // A skin without attachments is still created, so that a look-up by name finds
                    // it.
                    m_data->findOrAddSkin(name);
                    continue;
                }
                if (!readSkin(name, *attachments)) return false;
            }
            return true;
        }
        return m_fields.fail("\"skins\" must be an object or an array");
    }

    // Walks slot by slot through one skin's attachments. Slots must exist already, because the
    // skin stores attachments by slot index and not by name. The context is renewed at each level,
    // so that an error deep in a mesh names the skin, slot and attachment.
    bool readSkin(const std::string& skinName, const Value& slots)
    {
        m_fields.setContext("skin " + quoted(skinName));
        if (!slots.IsObject()) return m_fields.fail("attachments must be an object");
        // A name that comes up a second time goes on filling the same skin; readAttachment() then
        // refuses a key that is already taken in that slot.
        Skin* skin = m_data->findOrAddSkin(skinName);
        for (const auto& slotEntry : slots.GetObject()) {
            const std::string slotName = slotEntry.name.GetString();
            m_fields.setContext("skin " + quoted(skinName) + ", slot " + quoted(slotName));
            const int slotIndex = m_data->findSlotIndex(slotName);
            if (slotIndex < 0) return m_fields.fail("unknown slot");
            if (!slotEntry.value.IsObject()) return m_fields.fail("must be an object");
            for (const auto& attachmentEntry : slotEntry.value.GetObject()) {
                const std::string key = attachmentEntry.name.GetString();
                m_fields.setContext("skin " + quoted(skinName) + ", slot " + quoted(slotName) +
                                    ", attachment " + quoted(key));
                if (!readAttachment(*skin, slotIndex, key, attachmentEntry.value)) return false;
            }
        }
        return true;
    }

    // Builds one attachment through the loader and gives it to the skin as the last step, once its
    // fields have been read without error. A failed attachment is destroyed on return and never
    // reaches the skin.
    bool readAttachment(Skin& skin, int slotIndex, const std::string& key, const Value& map)
    {
        if (!map.IsObject()) return m_fields.fail("must be an object");
        if (skin.getAttachment(slotIndex, key)) return m_fields.fail("appears twice in the skin");
        const std::string type = m_fields.string(map, "type", "region");
        // The names fall back in a chain, key to name to path. Key "head" with name "parts/head"
        // and no path loads from "parts/head", while the skin still files it under "head".
        const std::string name = m_fields.string(map, "name", key);
        const std::string path = m_fields.string(map, "path", name);
        if (!m_fields.ok()) return false;
        std::string error;
        std::unique_ptr<Attachment> attachment;

        if (type == "region") {
            std::unique_ptr<RegionAttachment> region =
                m_loader.newRegionAttachment(name, path, error);
            // The loader returns null when it cannot make the attachment and explains itself in
            // error, which then becomes the error of the parse.
            if (!region) return m_fields.fail(error);
            region->setPosition(m_fields.number(map, "x", 0.0f) * m_scale,
                                m_fields.number(map, "y", 0.0f) * m_scale);
            region->setScale(m_fields.number(map, "scaleX", 1.0f),
                             m_fields.number(map, "scaleY", 1.0f));
            region->setRotation(m_fields.number(map, "rotation", 0.0f));
            region->setSize(m_fields.number(map, "width", 32.0f) * m_scale,
                            m_fields.number(map, "height", 32.0f) * m_scale);
            region->setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
            // Must follow the setters above, so that what it derives takes in the final position,
            // scale, rotation and size.
            region->updateOffset();
            attachment = std::move(region);
        } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
            std::unique_ptr<MeshAttachment> mesh = m_loader.newMeshAttachment(name, path, error);
            if (!mesh) return m_fields.fail(error);
            mesh->setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
            mesh->setSize(m_fields.number(map, "width", 0.0f) * m_scale,
                          m_fields.number(map, "height", 0.0f) * m_scale);
            if (!readMeshGeometry(map, *mesh)) return false;
            attachment = std::move(mesh);
        } else if (type == "linkedmesh" || type == "weightedlinkedmesh") {
            std::unique_ptr<MeshAttachment> mesh = m_loader.newMeshAttachment(name, path, error);
            if (!mesh) return m_fields.fail(error);
            mesh->setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
            mesh->setSize(m_fields.number(map, "width", 0.0f) * m_scale,
                          m_fields.number(map, "height", 0.0f) * m_scale);
            // No geometry is read here. The parent may stand later in this skin or in a skin not
            // read yet, so the link is only recorded and linkMeshes() completes it.
            PendingLink link{mesh.get(), m_fields.string(map, "skin", ""),
                             m_fields.string(map, "parent", ""), slotIndex,
                             m_fields.boolean(map, "deform", true)};
            if (!m_fields.ok()) return false;
            if (link.parentName.empty()) return m_fields.fail("a linked mesh needs a \"parent\"");
            m_links.push_back(std::move(link));
            attachment = std::move(mesh);
        } else if (type == "boundingbox") {
            std::unique_ptr<BoundingBoxAttachment> box =
                m_loader.newBoundingBoxAttachment(name, error);
            if (!box) return m_fields.fail(error);
            box->setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
            if (!readCountedVertices(map, *box)) return false;
            attachment = std::move(box);
        } else if (type == "point") {
            std::unique_ptr<PointAttachment> point = m_loader.newPointAttachment(name, error);
            if (!point) return m_fields.fail(error);
            point->setPosition(m_fields.number(map, "x", 0.0f) * m_scale,
                               m_fields.number(map, "y", 0.0f) * m_scale);
            point->setRotation(m_fields.number(map, "rotation", 0.0f));
            point->setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
            attachment = std::move(point);
        } else if (type == "path") {
            std::unique_ptr<PathAttachment> path = m_loader.newPathAttachment(name, error);
            if (!path) return m_fields.fail(error);
            if (!readPath(map, *path)) return false;
            attachment = std::move(path);
        } else if (type == "clipping") {
            std::unique_ptr<ClippingAttachment> clip = m_loader.newClippingAttachment(name, error);
            if (!clip) return m_fields.fail(error);
            if (!readClipping(map, *clip)) return false;
            attachment = std::move(clip);
        } else {
            m_fields.skip("attachment type " + quoted(type) + " (" + m_fields.getContext() + ")");
            // Returns true without adding anything: one attachment of an unknown type does not
            // cost the whole skeleton.
            return true;
        }
        // Catches errors in the fields read inside the branches, such as a bad number or colour,
        // before the skin takes ownership.
        if (!m_fields.ok()) return false;
        skin.addAttachment(slotIndex, key, std::move(attachment));
        return true;
    }

    // "vertexCount" vertices in "vertices", plain or weighted.
    bool readCountedVertices(const Value& map, VertexAttachment& out)
    {
        const int count = m_fields.integer(map, "vertexCount", 0);
        if (!m_fields.ok()) return false;
        // Tested while still signed: a negative count would turn into a huge size_t in the call
        // below.
        if (count < 0 || count > 65536) return m_fields.fail("bad \"vertexCount\"");
        std::vector<float> vertices;
        if (!m_fields.numbers(map, "vertices", vertices)) return false;
        return readVertices(vertices, static_cast<size_t>(count), out);
    }

    // Reads the colour, the two flags, the vertices and the optional lengths. The vertex count
    // must be known before the test for groups of three can be made.
    bool readPath(const Value& map, PathAttachment& path)
    {
        path.setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
        path.setClosed(m_fields.boolean(map, "closed", false));
        path.setConstantSpeed(m_fields.boolean(map, "constantSpeed", true));
        if (!m_fields.ok() || !readCountedVertices(map, path)) return false;
        // 6 vertices make two points; 7 would leave a point without its handles.
        if (path.getVertexCount() % 3 != 0) {
            return m_fields.fail("a path needs three vertices (handle, point, handle) per point");
        }
        std::vector<float> lengths;
        // "lengths" may be missing, and the list then stays empty. When present they are
        // distances, so they are scaled like the vertices.
        if (m_fields.find(map, "lengths") && !m_fields.numbers(map, "lengths", lengths)) {
            return false;
        }
        for (float& length : lengths)
            length *= m_scale;
        path.setLengths(std::move(lengths));
        return true;
    }

    // Reads the polygon and the slot at which the clip ends. Without "end" the attachment keeps
    // its default end slot index.
    bool readClipping(const Value& map, ClippingAttachment& clip)
    {
        clip.setColor(m_fields.color(map, "color", engine::Color4F::WHITE));
        const std::string end = m_fields.string(map, "end", "");
        if (!m_fields.ok()) return false;
        if (!end.empty()) {
            // Works for slots before and after the clip alike, since readSlots() has added them
            // all by now.
            const int index = m_data->findSlotIndex(end);
            if (index < 0) return m_fields.fail("unknown end slot " + quoted(end));
            clip.setEndSlotIndex(index);
        }
        return readCountedVertices(map, clip);
    }

    // Takes the vertex count from the UVs, as a mesh has no count field here, and checks the
    // triangles and vertices against it. The mesh receives its UVs and triangles only after these
    // checks have passed.
    bool readMeshGeometry(const Value& map, MeshAttachment& mesh)
    {
        std::vector<float> uvs;
        std::vector<float> triangles;
        std::vector<float> vertices;
        if (!m_fields.numbers(map, "uvs", uvs) || !m_fields.numbers(map, "triangles", triangles) ||
            !m_fields.numbers(map, "vertices", vertices)) {
            return false;
        }
        if (uvs.size() % 2 != 0) return m_fields.fail("\"uvs\" needs pairs");
        const size_t vertexCount = uvs.size() / 2;
        // Indices are 16 bits wide, so 65536 vertices, numbered 0 to 65535, are the most they can
        // reach.
        if (vertexCount > 65536) return m_fields.fail("too many vertices");
        if (triangles.size() % 3 != 0) return m_fields.fail("\"triangles\" needs triples");
        std::vector<unsigned short> indices;
        indices.reserve(triangles.size());
        for (float t : triangles) {
            // The numbers arrive as floats, which hold whole numbers of this size exactly. With 8
            // UV values there are 4 vertices, so 3 is accepted while 4, -1 and 1.5 are refused.
            // The test must come before the cast, which would hide such values.
            if (t < 0.0f || t != std::floor(t) || t >= static_cast<float>(vertexCount)) {
                return m_fields.fail("a triangle names a vertex that does not exist");
            }
            indices.push_back(static_cast<unsigned short>(t));
        }
        if (!readVertices(vertices, vertexCount, mesh)) return false;
        mesh.setRegionUVs(std::move(uvs));
        mesh.setTriangles(std::move(indices));
        mesh.setHullLength(m_fields.integer(map, "hull", 0));
        return m_fields.ok();
    }

    // Plain (x, y) per vertex, or per vertex: a bone count n, then n times (bone, x, y, weight).
    bool readVertices(const std::vector<float>& values, size_t vertexCount, VertexAttachment& out)
    {
        // The length alone tells the two layouts apart. A weighted vertex takes at least 5 values
        // (a count and one group of four), so 4 vertices give 8 values when plain and 20 or more
        // when weighted.
        if (values.size() == vertexCount * 2) {
            std::vector<float> scaled = values;
            for (float& value : scaled)
                value *= m_scale;
            out.setVertices(std::move(scaled));
            return true;
        }
        const size_t boneCount = m_data->getBones().size();
        std::vector<int> bones;
        std::vector<float> weighted;
        size_t i = 0;
        // Splits the values into two lists: bones gets each vertex's count followed by its bone
        // indices, weighted gets x, y and weight for each of them. With a scale of 0.5, the values
        // 2, 0, 10, 6, 0.75, 1, -4, 6, 0.25 become bones 2, 0, 1 and weighted 5, 3, 0.75, -2, 3,
        // 0.25.
        for (size_t v = 0; v < vertexCount; ++v) {
            if (i >= values.size()) return m_fields.fail("\"vertices\" ends early");
            const float count = values[i++];
            const float left = static_cast<float>(values.size() - i);
            // Makes sure that the groups of four announced by the count are really there, so the
            // inner loop can read values[i + 3] without testing again. A count of 2 needs 8 more
            // values.
            if (count < 1.0f || count != std::floor(count) || count * 4.0f > left) {
                return m_fields.fail("\"vertices\" has a bad bone count");
            }
            bones.push_back(static_cast<int>(count));
            for (int j = 0; j < static_cast<int>(count); ++j, i += 4) {
                const float bone = values[i];
                if (bone < 0.0f || bone != std::floor(bone) ||
                    bone >= static_cast<float>(boneCount)) {
                    return m_fields.fail("\"vertices\" names a bone that does not exist");
                }
                bones.push_back(static_cast<int>(bone));
                weighted.push_back(values[i + 1] * m_scale);
                weighted.push_back(values[i + 2] * m_scale);
                // The weight is a share and not a distance, so it is not scaled.
                weighted.push_back(values[i + 3]);
            }
        }
        // Left-over values mean that the vertex count and the data disagree, so the file is
        // refused rather than read in part.
        if (i != values.size()) return m_fields.fail("\"vertices\" has values left over");
        out.setWeightedVertices(vertexCount, std::move(bones), std::move(weighted));
        return true;
    }

    // Gives each linked mesh its parent once the skins are complete, so the order of skins and
    // attachments in the file does not matter.
    bool linkMeshes()
    {
        for (const PendingLink& link : m_links) {
            m_fields.setContext("linked mesh " + quoted(link.mesh->getName()));
            const Skin* skin =
                link.skinName.empty() ? m_data->getDefaultSkin() : m_data->findSkin(link.skinName);
            if (!skin) {
                return m_fields.fail("unknown skin " +
                                     quoted(link.skinName.empty() ? "default" : link.skinName));
            }
            const Attachment* parent = skin->getAttachment(link.slotIndex, link.parentName);
            // The type must be tested before the static_cast below, which does not check it. The
            // parent may also be missing from this slot of the skin.
            if (!parent || parent->getType() != AttachmentType::Mesh) {
                return m_fields.fail("parent mesh " + quoted(link.parentName) + " not found");
            }
            const auto* parentMesh = static_cast<const MeshAttachment*>(parent);
            // A linked parent has no geometry of its own from the file, and whether it had been
            // linked yet would depend on the order of m_links. The test also refuses a mesh that
            // names itself as parent.
            const bool parentIsLinked =
                std::any_of(m_links.begin(), m_links.end(),
                            [&](const PendingLink& other) { return other.mesh == parentMesh; });
            if (parentIsLinked) return m_fields.fail("the parent is itself a linked mesh");
            link.mesh->linkTo(*parentMesh, link.inheritDeform);
        }
        return true;
    }

    bool readAnimations(const Value& root)
    {
        m_fields.setContext("animations");
        const Value* animations = m_fields.object(root, "animations");
        if (!m_fields.ok()) return false;
        if (!animations) return true;
        // Shares m_fields with the Reader, so that errors and skipped parts found in animations
        // are reported through the same getters.
        JsonAnimationReader reader(*m_data, m_fields, m_scale);
        for (const auto& entry : animations->GetObject()) {
            std::unique_ptr<Animation> animation = reader.read(entry.name.GetString(), entry.value);
            if (!animation) return false;
            m_data->addAnimation(std::move(animation));
        }
        return true;
    }

    AttachmentLoader& m_loader;
    float m_scale;
    JsonFields m_fields;
    std::unique_ptr<SkeletonData> m_data;
    std::vector<PendingLink> m_links;
};

} // namespace

// Parses with a fresh Reader, so nothing carries over from an earlier call. Afterwards the error
// and the skipped list describe this parse alone: success clears the error, failure clears the
// list.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json)
{
    Reader reader(m_loader, m_scale);
    std::unique_ptr<SkeletonData> data = reader.read(json);
    m_skipped = data ? reader.getSkipped() : std::vector<std::string>();
    m_error = data ? std::string() : reader.getError();
    // Guarantees that a null result comes with a message, even if a reader failed without leaving
    // one.
    if (!data && m_error.empty()) m_error = "cannot read the skeleton";
    return data;
}

// Loads the text and passes it to readSkeletonData(), then puts the path in front of any error,
// since the parser does not know which file it was given.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path)
{
    std::string text;
    if (!readTextFile(path, text)) {
        m_error = "cannot read skeleton file " + path;
        return nullptr;
    }
    std::unique_ptr<SkeletonData> data = readSkeletonData(text);
    if (!data) {
        m_error = path + ": " + m_error;
        return data;
    }
    // Skipped parts do not fail the load. They are joined into one debug line, separated by "; ",
    // and stay available in m_skipped.
    if (!m_skipped.empty()) {
        std::string list;
        for (const std::string& what : m_skipped)
            list += (list.empty() ? "" : "; ") + what;
        engine::logDebug("SkeletonJson::readSkeletonDataFile", path + " skipped: " + list);
    }
    return data;
}

} // namespace skeleton
