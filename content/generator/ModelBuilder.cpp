/*
 * Turns a line-based text description of a jointed figure made of coloured boxes into one glTF 2.0
 * JSON string, with its binary data embedded as base64. The text is first parsed into a Model; if
 * that reports an error, the result is an empty string, so the writing half can rely on the
 * parser's rules: joint 0 is the root, parents precede children and key lists are filled. The
 * writer then expands the boxes into a skinned mesh, appends each array to one shared byte buffer
 * and collects the accessor texts. The document is put together last, because all data must be in
 * the buffer before the accessors and views are printed.
 */
#include "content/generator/ModelBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

// A joint's index in Model::joints is also its node number in the output and the number that boxes
// and keys store, so the order must stay as parsed. The offset is relative to the parent, and a
// parent of -1 marks the root.
struct Joint {
    std::string name;
    int parent = -1;
    float offset[3] = {};
    float world[3] = {}; // rest position in model space
};

// The centre is relative to the joint's rest position and the size holds full edge lengths, not
// half extents. Colour components run from 0 to 1.
struct Box {
    int joint = 0;
    float centre[3] = {};
    float size[3] = {};
    float colour[4] = {1, 1, 1, 1};
};

// The rotation is a unit quaternion; the default value is the identity.
struct Key {
    float time = 0.0f;
    float rotation[4] = {0, 0, 0, 1}; // x y z w
};

struct Animation {
    std::string name;
    float seconds = 0.0f;
    // Times within one joint's list rise strictly. Joints without keys have no entry, so the
    // writer makes no channel for them.
    std::map<int, std::vector<Key>> keys; // by joint
};

struct Model {
    std::vector<Joint> joints;
    std::vector<Box> boxes;
    std::vector<Animation> animations;
};

// ---- parsing ----------------------------------------------------------------------------
class Parser {
public:
    Parser(const std::string& source, std::vector<std::string>& errors)
        : m_source(source), m_errors(errors)
    {}

    bool parse(const std::string& text, Model& model);

private:
    // Only records the problem. A failing statement leaves by returning right after it, while
    // parse() carries on with the next line, so one run can report several errors.
    void fail(int line, const std::string& why)
    {
        m_errors.push_back(m_source + ":" + std::to_string(line) + ": " + why);
    }
    // A linear search that gives -1 for an unknown name. It sees just the joints read so far,
    // which is what forces a joint to be declared before a child, box or key uses it.
    int findJoint(const Model& model, const std::string& name) const
    {
        for (size_t i = 0; i < model.joints.size(); ++i) {
            if (model.joints[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
    void statement(int line, std::istringstream& words, const std::string& kind, Model& model);

    // Both members are references, so the source name and the error list must outlive the parser.
    const std::string& m_source;
    std::vector<std::string>& m_errors;
};

// '#' starts a comment unless it starts a colour (#RRGGBB followed by a blank or the end).
std::string stripComment(const std::string& raw)
{
    // Looks at each '#' in turn, because a colour may be followed by a real comment. In "box hip 0
    // 0 0 1 1 1 #FF8000 # belt" the first '#' has six hex digits and a blank after it and is kept;
    // the second is followed by a blank and cuts the line there.
    for (size_t at = raw.find('#'); at != std::string::npos; at = raw.find('#', at + 1)) {
        // Seven characters must fit from the '#' on. The size test comes first so that raw[at + 7]
        // is read only when it exists. A carriage return counts as a blank, so a colour at the end
        // of a CRLF line is still recognised.
        bool colour =
            at + 7 <= raw.size() &&
            (at + 7 == raw.size() || std::isspace(static_cast<unsigned char>(raw[at + 7])));
        for (size_t i = at + 1; colour && i < at + 7; ++i)
            colour = std::isxdigit(static_cast<unsigned char>(raw[i])) != 0;
        if (!colour) return raw.substr(0, at);
    }
    return raw;
}

// Splits the 24-bit value into bytes and scales each to 0..1: #FF8000 gives 1, 128/255 (about
// 0.502) and 0, with alpha fixed at 1. Words of another length, or with anything left after the
// hex number, are refused.
bool readColour(const std::string& word, float colour[4])
{
    if (word.size() != 7 || word[0] != '#') return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str() + 1, &end, 16);
    if (*end != '\0') return false;
    colour[0] = static_cast<float>((value >> 16) & 0xff) / 255.0f;
    colour[1] = static_cast<float>((value >> 8) & 0xff) / 255.0f;
    colour[2] = static_cast<float>(value & 0xff) / 255.0f;
    colour[3] = 1.0f;
    return true;
}

// Handles one line whose first word has already been taken as `kind`. Each branch fills a local
// object and checks it before adding it to the model, and every failure returns through fail().
void Parser::statement(int line, std::istringstream& words, const std::string& kind, Model& model)
{
    if (kind == "joint") {
        Joint joint;
        std::string parent;
        if (!(words >> joint.name >> parent >> joint.offset[0] >> joint.offset[1] >>
              joint.offset[2]))
            return fail(line, "joint takes NAME PARENT X Y Z");
        if (findJoint(model, joint.name) >= 0) return fail(line, "joint " + joint.name + " twice");
        // The joint itself is not in the list yet, so it cannot be its own parent, and cycles
        // cannot arise. The first joint must use "-", since no other parent name can be found;
        // together with the check for a second root this makes joint 0 the single root.
        joint.parent = parent == "-" ? -1 : findJoint(model, parent);
        if (parent != "-" && joint.parent < 0) return fail(line, "unknown parent " + parent);
        if (parent == "-" && !model.joints.empty()) return fail(line, "a second root joint");
        // The parent's rest position is final by now, so one addition per axis is enough. A child
        // with offset y 0.5 under a parent at y 1 rests at y 1.5.
        for (int i = 0; i < 3; ++i) {
            joint.world[i] =
                joint.offset[i] + (joint.parent < 0
                                       ? 0.0f
                                       : model.joints[static_cast<size_t>(joint.parent)].world[i]);
        }
        model.joints.push_back(joint);
    } else if (kind == "box") {
        Box box;
        std::string joint;
        std::string colour;
        if (!(words >> joint >> box.centre[0] >> box.centre[1] >> box.centre[2] >> box.size[0] >>
              box.size[1] >> box.size[2] >> colour))
            return fail(line, "box takes JOINT X Y Z W H D #RRGGBB");
        box.joint = findJoint(model, joint);
        if (box.joint < 0) return fail(line, "unknown joint " + joint);
        if (!readColour(colour, box.colour)) return fail(line, "bad colour " + colour);
        // Written as a negated "all above zero" so that a size that is not a number would be
        // refused as well.
        if (!(box.size[0] > 0 && box.size[1] > 0 && box.size[2] > 0))
            return fail(line, "empty box");
        model.boxes.push_back(box);
    } else if (kind == "animation") {
        Animation animation;
        if (!(words >> animation.name >> animation.seconds) || !(animation.seconds > 0.0f))
            return fail(line, "animation takes NAME SECONDS (above 0)");
        model.animations.push_back(animation);
    } else if (kind == "key") {
        std::string joint;
        std::string what;
        Key key;
        float axis[3] = {};
        float degrees = 0.0f;
        if (!(words >> joint >> key.time >> what >> axis[0] >> axis[1] >> axis[2] >> degrees) ||
            what != "rotate")
            return fail(line, "key takes JOINT TIME rotate AX AY AZ DEGREES");
        if (model.animations.empty()) return fail(line, "key before any animation");
        const int index = findJoint(model, joint);
        if (index < 0) return fail(line, "unknown joint " + joint);
        // A key belongs to the animation declared last, so the order of the lines carries meaning.
        Animation& animation = model.animations.back();
        if (key.time < 0.0f || key.time > animation.seconds)
            return fail(line, "key outside the animation");
        // This creates the joint's list even if a check below refuses the key. The empty list does
        // no harm: the refusal fails the parse, so the writer, which takes the first and last time
        // of each list, does not run.
        std::vector<Key>& keys = animation.keys[index];
        // glTF needs strictly increasing sampler times, so an equal time is refused too. The
        // comparison is per joint; keys of different joints may be interleaved freely.
        if (!keys.empty() && key.time <= keys.back().time) return fail(line, "keys out of order");
        const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        if (!(length > 0.0f)) return fail(line, "zero axis");
        // A quaternion holds half the angle, hence 360 rather than 180 in the conversion to
        // radians. For 90 degrees about 0 2 0 the axis is scaled to 0 1 0, half is about 0.785,
        // and the result is 0, 0.707, 0, 0.707.
        const float half = degrees * 3.14159265358979f / 360.0f;
        for (int i = 0; i < 3; ++i)
            key.rotation[i] = axis[i] / length * std::sin(half);
        key.rotation[3] = std::cos(half);
        keys.push_back(key);
    } else {
        fail(line, "unknown statement " + kind);
    }
}

bool Parser::parse(const std::string& text, Model& model)
{
    // The error list may already hold problems from elsewhere, so success means that it did not
    // grow here, not that it is empty.
    const size_t before = m_errors.size();
    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        ++line;
        const std::string code = stripComment(raw);
        std::istringstream words(code);
        std::string kind;
        // Blank lines and lines holding just a comment have no first word and are skipped, though
        // they still count towards the line number.
        if (!(words >> kind)) continue;
        statement(line, words, kind, model);
    }
    // The two checks for missing parts run only while no other error was found, so a mistyped
    // joint line does not also produce "no joints". Having no animations is allowed.
    if (m_errors.size() == before && model.joints.empty()) fail(line, "no joints");
    if (m_errors.size() == before && model.boxes.empty()) fail(line, "no boxes");
    return m_errors.size() == before;
}

// ---- the buffer -------------------------------------------------------------------------
class Buffer {
public:
    // Appends the bytes as a view of their own (4-byte aligned); returns the view's index.
    size_t addView(const void* data, size_t size, int target)
    {
        // The padding goes in before the offset is taken, so it lies between views and is not part
        // of any byteLength. After 6 bytes, for example, the next view starts at 8.
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
        std::ostringstream view;
        view << "{\"buffer\":0,\"byteOffset\":" << m_bytes.size() << ",\"byteLength\":" << size;
        // A target of 0 means none is written, which suits data that is neither vertex attributes
        // nor indices: key times, rotations and inverse bind matrices.
        if (target != 0) view << ",\"target\":" << target;
        view << "}";
        m_views.push_back(view.str());
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return m_views.size() - 1;
    }
    [[nodiscard]] const std::vector<std::string>& views() const { return m_views; }
    [[nodiscard]] size_t size() const { return m_bytes.size(); }
    [[nodiscard]] std::string base64() const;

private:
    std::vector<uint8_t> m_bytes;
    std::vector<std::string> m_views;
};

// Takes three bytes at a time and emits four characters of six bits each. Missing bytes at the end
// count as 0 and their characters become '='; a lone last byte 0x4D gives "TQ==".
std::string Buffer::base64() const
{
    static const char* const kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < m_bytes.size(); i += 3) {
        const uint32_t a = m_bytes[i];
        const uint32_t b = i + 1 < m_bytes.size() ? m_bytes[i + 1] : 0;
        const uint32_t c = i + 2 < m_bytes.size() ? m_bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        out += kAlphabet[(triple >> 18) & 63];
        out += kAlphabet[(triple >> 12) & 63];
        out += i + 1 < m_bytes.size() ? kAlphabet[(triple >> 6) & 63] : '=';
        out += i + 2 < m_bytes.size() ? kAlphabet[triple & 63] : '=';
    }
    return out;
}

// The target and componentType codes that glTF takes over from OpenGL.
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;

// Prints up to seven significant digits. Values closer to zero than 1e-7 become a plain 0, which
// also avoids "-0" in the text.
std::string number(float value)
{
    std::ostringstream out;
    out << std::setprecision(7) << (std::fabs(value) < 1e-7f ? 0.0f : value);
    return out.str();
}

// ---- the mesh ---------------------------------------------------------------------------
struct Mesh {
    std::vector<float> positions; // 3 a vertex
    std::vector<float> normals;
    std::vector<float> colours;   // 4
    std::vector<uint16_t> joints; // 4
    std::vector<float> weights;   // 4
    std::vector<uint16_t> indices;
    // The bounds start inverted, so the first vertex added replaces both.
    float min[3] = {1e30f, 1e30f, 1e30f};
    float max[3] = {-1e30f, -1e30f, -1e30f};
};

// Appends 24 vertices and 36 indices for one box. Corners are not shared between faces, because
// each face needs its own normal for flat shading.
void addBox(const Model& model, const Box& box, Mesh& mesh)
{
    // Each face: its normal axis and sign, and the two axes spanning it (counter-clockwise
    // seen from outside).
    static const int kFaces[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0},
                                     {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    static const float kSigns[6] = {1, -1, 1, -1, 1, -1};
    const Joint& joint = model.joints[static_cast<size_t>(box.joint)];
    for (int f = 0; f < 6; ++f) {
        const int n = kFaces[f][0];
        const float sign = kSigns[f];
        const int u = sign > 0 ? kFaces[f][1] : kFaces[f][2];
        const int v = sign > 0 ? kFaces[f][2] : kFaces[f][1];
        // The index of the face's first vertex, taken before its corners are added; the quad's
        // indices count from here.
        const auto base = static_cast<uint16_t>(mesh.positions.size() / 3);
        static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : kCorners) {
            float p[3];
            p[n] = sign * box.size[n] / 2.0f;
            p[u] = corner[0] * box.size[u] / 2.0f;
            p[v] = corner[1] * box.size[v] / 2.0f;
            for (int i = 0; i < 3; ++i) {
                // Positions are stored in model space at rest. With a joint at y 1, a centre of y
                // 0.5 and a height of 2, the top face lies at 1 + 0.5 + 1 = 2.5. The inverse bind
                // matrices later undo the joint part.
                const float at = p[i] + box.centre[i] + joint.world[i];
                mesh.positions.push_back(at);
                mesh.min[i] = std::min(mesh.min[i], at);
                mesh.max[i] = std::max(mesh.max[i], at);
                mesh.normals.push_back(i == n ? sign : 0.0f);
            }
            mesh.colours.insert(mesh.colours.end(), box.colour, box.colour + 4);
            // glTF has four joint slots per vertex. The box follows one joint rigidly, so the
            // first slot has weight 1 and the others have weight 0.
            const uint16_t joints[4] = {static_cast<uint16_t>(box.joint), 0, 0, 0};
            mesh.joints.insert(mesh.joints.end(), joints, joints + 4);
            const float weights[4] = {1, 0, 0, 0};
            mesh.weights.insert(mesh.weights.end(), weights, weights + 4);
        }
        // Two triangles that share the diagonal from the first corner to the third.
        const uint16_t quad[6] = {
            base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
            base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        mesh.indices.insert(mesh.indices.end(), quad, quad + 6);
    }
}

// ---- writing ----------------------------------------------------------------------------
class Writer {
public:
    std::string write(const Model& model);

private:
    // `extra` is pasted in before the closing brace, so it must be empty or begin with a comma, as
    // the text from minMax() does.
    size_t accessor(size_t view, int componentType, size_t count, const char* type,
                    const std::string& extra = "")
    {
        std::ostringstream out;
        out << "{\"bufferView\":" << view << ",\"componentType\":" << componentType
            << ",\"count\":" << count << ",\"type\":\"" << type << "\"" << extra << "}";
        m_accessors.push_back(out.str());
        return m_accessors.size() - 1;
    }
    // Stores the array as a view of its own and returns the index of the accessor, which is what
    // the JSON refers to. `count` is in elements, not values: 24 VEC3 positions are 72 floats and
    // 288 bytes, but the count is 24.
    template <typename T>
    size_t data(const std::vector<T>& values, int target, int componentType, size_t count,
                const char* type, const std::string& extra = "")
    {
        const size_t view = m_buffer.addView(values.data(), values.size() * sizeof(T), target);
        return accessor(view, componentType, count, type, extra);
    }
    std::string nodes(const Model& model) const;
    std::string animations(const Model& model);

    Buffer m_buffer;
    std::vector<std::string> m_accessors;
};

// glTF requires these bounds for vertex positions and for animation times; the other accessors go
// without them.
std::string minMax(const float* lo, const float* hi, int count)
{
    std::ostringstream out;
    out << ",\"min\":[";
    for (int i = 0; i < count; ++i)
        out << (i ? "," : "") << number(lo[i]);
    out << "],\"max\":[";
    for (int i = 0; i < count; ++i)
        out << (i ? "," : "") << number(hi[i]);
    out << "]";
    return out.str();
}

// Writes the joints in model order, so that node j is joint j, and then the mesh node, whose
// number is therefore the joint count.
std::string Writer::nodes(const Model& model) const
{
    std::ostringstream out;
    out << "[";
    for (size_t j = 0; j < model.joints.size(); ++j) {
        const Joint& joint = model.joints[j];
        out << (j ? "," : "") << "{\"name\":\"" << joint.name << "\",\"translation\":["
            << number(joint.offset[0]) << "," << number(joint.offset[1]) << ","
            << number(joint.offset[2]) << "]";
        // Joints store their parent while glTF stores children, so the list is gathered by a scan
        // over all joints. It is left out when empty, because glTF does not allow an empty
        // children array.
        std::string children;
        for (size_t k = 0; k < model.joints.size(); ++k) {
            if (model.joints[k].parent == static_cast<int>(j))
                children += (children.empty() ? "" : ",") + std::to_string(k);
        }
        if (!children.empty()) out << ",\"children\":[" << children << "]";
        out << "}";
    }
    out << ",{\"name\":\"figure\",\"mesh\":0,\"skin\":0}]";
    return out.str();
}

// Adds the key times and rotations to the buffer as it builds the text, so it must run before the
// accessors and views are printed.
std::string Writer::animations(const Model& model)
{
    std::ostringstream out;
    out << "[";
    for (size_t a = 0; a < model.animations.size(); ++a) {
        const Animation& animation = model.animations[a];
        std::ostringstream samplers;
        std::ostringstream channels;
        // Numbers samplers and channels together, one of each per animated joint, and starts again
        // at 0 for each animation because glTF looks samplers up within their own animation.
        size_t index = 0;
        for (const auto& [joint, keys] : animation.keys) {
            std::vector<float> times;
            std::vector<float> rotations;
            for (const Key& key : keys) {
                times.push_back(key.time);
                rotations.insert(rotations.end(), key.rotation, key.rotation + 4);
            }
            const float lo = times.front();
            const float hi = times.back();
            const size_t input =
                data(times, 0, kFloat, times.size(), "SCALAR", minMax(&lo, &hi, 1));
            const size_t output = data(rotations, 0, kFloat, keys.size(), "VEC4");
            samplers << (index ? "," : "") << "{\"input\":" << input << ",\"output\":" << output
                     << ",\"interpolation\":\"LINEAR\"}";
            // The joint index serves directly as the node number, which holds because nodes()
            // lists the joints first.
            channels << (index ? "," : "") << "{\"sampler\":" << index
                     << ",\"target\":{\"node\":" << joint << ",\"path\":\"rotation\"}}";
            ++index;
        }
        out << (a ? "," : "") << "{\"name\":\"" << animation.name << "\",\"samplers\":["
            << samplers.str() << "],\"channels\":[" << channels.str() << "]}";
    }
    out << "]";
    return out.str();
}

std::string Writer::write(const Model& model)
{
    Mesh mesh;
    for (const Box& box : model.boxes)
        addBox(model, box, mesh);
    const size_t vertices = mesh.positions.size() / 3;
    const size_t position =
        data(mesh.positions, kArrayBuffer, kFloat, vertices, "VEC3", minMax(mesh.min, mesh.max, 3));
    const size_t normal = data(mesh.normals, kArrayBuffer, kFloat, vertices, "VEC3");
    const size_t colour = data(mesh.colours, kArrayBuffer, kFloat, vertices, "VEC4");
    const size_t joints = data(mesh.joints, kArrayBuffer, kUnsignedShort, vertices, "VEC4");
    const size_t weights = data(mesh.weights, kArrayBuffer, kFloat, vertices, "VEC4");
    const size_t indices =
        data(mesh.indices, kElementArrayBuffer, kUnsignedShort, mesh.indices.size(), "SCALAR");

    // Rest poses are translations only: the inverse bind matrix moves back by the joint's
    // rest position.
    std::vector<float> inverseBinds;
    for (const Joint& joint : model.joints) {
        // glTF matrices are stored column by column, so the translation sits in elements 12 to 14.
        // For a joint resting at y 1, a vertex at y 2.5 becomes 1.5 relative to the joint.
        const float m[16] = {
            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -joint.world[0], -joint.world[1], -joint.world[2],
            1};
        inverseBinds.insert(inverseBinds.end(), m, m + 16);
    }
    const size_t binds = data(inverseBinds, 0, kFloat, model.joints.size(), "MAT4");
    // Built here rather than at the point where it is printed, since it still adds views and
    // accessors.
    const std::string animationText = animations(model);

    std::ostringstream out;
    out << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"content generator\"},\n";
    // The scene's roots are joint 0, which brings in the rest of the skeleton, and the mesh node
    // that follows the last joint.
    out << "\"scene\":0,\"scenes\":[{\"nodes\":[0," << model.joints.size() << "]}],\n";
    out << "\"nodes\":" << nodes(model) << ",\n";
    out << "\"meshes\":[{\"name\":\"figure\",\"primitives\":[{\"attributes\":{\"POSITION\":"
        << position << ",\"NORMAL\":" << normal << ",\"COLOR_0\":" << colour
        << ",\"JOINTS_0\":" << joints << ",\"WEIGHTS_0\":" << weights << "},\"indices\":" << indices
        << ",\"mode\":4}]}],\n";
    // The skin lists the joints as 0, 1, 2 and so on, so the joint numbers stored in the vertices
    // and the order of the inverse bind matrices both match the model's order.
    std::string jointList;
    for (size_t j = 0; j < model.joints.size(); ++j)
        jointList += (j ? "," : "") + std::to_string(j);
    out << "\"skins\":[{\"joints\":[" << jointList << "],\"inverseBindMatrices\":" << binds
        << ",\"skeleton\":0}],\n";
    // Left out entirely when there are no animations, as glTF does not allow an empty array here.
    if (!model.animations.empty()) out << "\"animations\":" << animationText << ",\n";
    out << "\"accessors\":[";
    for (size_t i = 0; i < m_accessors.size(); ++i)
        out << (i ? ",\n" : "\n") << m_accessors[i];
    out << "],\n\"bufferViews\":[";
    for (size_t i = 0; i < m_buffer.views().size(); ++i)
        out << (i ? ",\n" : "\n") << m_buffer.views()[i];
    // The length counts the raw bytes, including the padding between views, and not the longer
    // base64 text.
    out << "],\n\"buffers\":[{\"byteLength\":" << m_buffer.size()
        << ",\"uri\":\"data:application/octet-stream;base64," << m_buffer.base64() << "\"}]}\n";
    return out.str();
}

} // namespace

// Returns an empty string when parsing fails, with the reasons appended to `errors` under the name
// given in `source`. Entries already in the list are kept and do not affect the result.
std::string ModelBuilder::build(const std::string& text, const std::string& source,
                                std::vector<std::string>& errors)
{
    Model model;
    Parser parser(source, errors);
    if (!parser.parse(text, model)) return "";
    Writer writer;
    return writer.write(model);
}
