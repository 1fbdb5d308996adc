#pragma once

// The atlas the skeleton JSON fuzz target reads its inputs with: a page of two small regions
// ("dot", and "turned" stored rotated) and the arm's page. Its corpus files name only these
// regions, and the corpus test reads them with this same atlas.
namespace skeleton_fuzz {

constexpr const char* kAtlas = R"(
page.png
size: 64, 64
format: RGBA8888
filter: Linear,Linear
repeat: none
dot
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
turned
  rotate: true
  xy: 8, 0
  size: 16, 8
  orig: 16, 8
  offset: 0, 0
  index: -1

arm.png
size: 256, 128
format: RGBA8888
filter: Linear,Linear
repeat: none
upper
  xy: 0, 0
  size: 100, 20
fore
  rotate: true
  xy: 100, 0
  size: 100, 20
hand_open
  xy: 0, 20
  size: 20, 20
hand_closed
  xy: 20, 20
  size: 20, 20
hat_red
  xy: 0, 64
  size: 40, 40
hat_blue
  xy: 40, 64
  size: 40, 40
)";

} // namespace skeleton_fuzz
