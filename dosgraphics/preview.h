#pragma once

// Shows the checked drawing on the best graphics screen for it, with thin or
// thick lines, until its end or a key; then the closing signal, a key and
// text mode again (both left out with NoPause).
void PreviewDrawing();

// The rising tones that end a drawing.
void PlayClosingSignal();
