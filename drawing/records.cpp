#include "drawing/records.h"

DrawingInfoRecord DrawingInfo;
ConverterSettingsRecord ConverterSettings;
