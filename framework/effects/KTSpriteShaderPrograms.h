#pragma once

// The fragment programs of the effect sprites (GLSL ES 1.00, compiled against the standard
// sprite vertex program). In each, tex is the picture's colour at the fragment, mask the mask
// picture's colour at the same texture coordinate, v the vertex colour.
namespace effectprograms {

// v x tex x mask.
extern const char* const kMultiply;
// v x (1 - (1 - tex)(1 - mask) per colour, tex alpha).
extern const char* const kScreen;
// v x (tex < 0.5 ? 2 tex mask : 1 - 2 (1 - tex)(1 - mask) per colour, tex alpha).
extern const char* const kOverlay;
// Where mask or tex is transparent: v x tex; elsewhere the HSL of the picture with some
// components taken from the mask, tex alpha.
extern const char* const kHue;        // hue of the mask
extern const char* const kSaturation; // saturation of the mask
extern const char* const kColor;      // hue and saturation of the mask
extern const char* const kLuminosity; // lightness of the mask
// The mask colour c_mask (vec3) tints the picture; s_scale and l_scale scale saturation and
// lightness.
extern const char* const kColorHSL;
// Tent-weighted average over -blurRadius..blurRadius texels on each axis in steps of
// sampleStep; at most 64 steps per axis are taken.
extern const char* const kBlur;
// A fixed 5 x 5 tent kernel.
extern const char* const kBlurQuick;
// Blocks of `mosaic` screen pixels (at most 32) show the average of their texels; the vertex
// colour is not applied.
extern const char* const kMosaic;

} // namespace effectprograms
