// vdpen's preview of the checked drawing.
#pragma once

#include "kit/converter_settings.h"

// Shows the checked drawing on the best graphics screen for it, with thin or
// thick lines, until its end or a key; then the closing signal, a key and
// text mode again (both left out with NoPause).
void PreviewDrawing(const ConverterSettingsRecord& settings);

// The rising tones that end a drawing.
void PlayClosingSignal();
