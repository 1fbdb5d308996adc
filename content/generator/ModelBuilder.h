#pragma once

#include <string>
#include <vector>

// Turns a model description (a text file "<name>.model.txt") into a glTF 2.0 file with its
// one buffer embedded as base64, so no binary file is kept with the sources.
//
// The description, one statement a line ('#' starts a comment):
//
//   joint NAME PARENT X Y Z        a joint at (X, Y, Z) from its parent ("-" for the root);
//                                  joints come parents first
//   box JOINT X Y Z W H D #RRGGBB  a box centred at (X, Y, Z) from the joint, W x H x D,
//                                  moved by that joint alone
//   animation NAME SECONDS         starts an animation of that length
//   key JOINT TIME rotate AX AY AZ DEGREES
//                                  the joint's rotation at TIME (about the axis, from its
//                                  rest pose), keys of a joint in increasing time
//
// The result: one skinned mesh (positions, normals, vertex colours, joints and weights) with
// one skin over the joints, and the animations as linearly interpolated rotation channels.
class ModelBuilder {
public:
    // The glTF text, or "" with a "source:line: why" line per fault in `errors`.
    [[nodiscard]] static std::string build(const std::string& text, const std::string& source,
                                           std::vector<std::string>& errors);

    static constexpr const char* kSourceSuffix = ".model.txt";
    static constexpr const char* kOutputSuffix = ".gltf";
};
