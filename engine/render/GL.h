#pragma once

// The one place the OpenGL ES 2.0 headers come in; extension names (packed depth-stencil,
// RGBA8 renderbuffers) come from gl2ext.h.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
