#pragma once

class KTLayerJson;

// The clothes of each form put on a show page's character from the outfit record, with the
// same rules as the dress-up pages (the defaults are put in first). The hair and the
// accessories are ShowBase's. Main thread only.
namespace ShowDressing {

// The mermaid body ("girl_01", "girl_02"), waist piece and short dress or the one-piece, and
// the tail, which hides the body's own tail.
void dressMermaid(KTLayerJson* model);

// The human body ("girl01"), the short dress or the long dress, and the shoes.
void dressHuman(KTLayerJson* model);

} // namespace ShowDressing
