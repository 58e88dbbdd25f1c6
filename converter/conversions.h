// The VD core's work as vdpen shows it: the check and both conversions with
// their waiting windows, the progress bar and the message boxes; in batch
// mode a progress line and the refusals.
#pragma once
#include <string>

#include "drawing/failure.h"
#include "drawing/records.h"
#include "kit/converter_settings.h"
#include "kit/texts.h"
#include "plot/report.h"

// vdpen's record of the drawing checked last.
extern DrawingInfoRecord DrawingInfo;

// The message that tells a failure of the core.
Message MessageOf(DrawingFailure failure);
Message MessageOf(PlotFailure failure);

// Checks `name` into DrawingInfo under the waiting window, or with the
// progress line in batch mode. The failure is returned, not shown.
DrawingFailure CheckDrawing(const std::string& name, const ConverterSettingsRecord& settings);

// Write the checked drawing into PlotName: in the order of the file, or
// colour by colour with the strokes joined. Every failure is shown;
// PlotWritten tells whether the whole plot file was written.
void ConvertDirect(ConverterSettingsRecord& settings);
void ConvertOptimised(ConverterSettingsRecord& settings);
