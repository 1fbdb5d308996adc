#pragma once

namespace engine::shaders {

// The built-in GLSL ES 1.00 programs. Every vertex program reads the attributes
//   a_position (location 0), a_color (1), a_texCoord (2)
// and passes v_color and v_texCoord on; fragment programs sample u_texture (unit 0).
// A fragment program of one's own compiles against kPositionTextureColorNoMvpVertex:
//   precision mediump float;
//   varying vec4 v_color; varying vec2 v_texCoord; uniform sampler2D u_texture;

// Vertices already in world space; u_projection maps them to the render target.
extern const char* const kPositionTextureColorNoMvpVertex;
// Vertices in the node's space; u_mvpMatrix is projection times the node's transform.
extern const char* const kPositionTextureColorVertex;
extern const char* const kPositionColorNoMvpVertex;
extern const char* const kPositionColorVertex;

extern const char* const kPositionTextureColorFragment; // v_color * texel
extern const char* const kPositionColorFragment;        // v_color
// Discards fragments whose texel alpha is not above u_alphaThreshold (stencil drawing).
extern const char* const kPositionTextureColorAlphaTestFragment;
// v_color * texel turned grey (0.299 r + 0.587 g + 0.114 b), alpha kept.
extern const char* const kGrayFragment;

} // namespace engine::shaders
