/*
 * Defines the shared settings record, starting with its header's default values.
 */
#include "converter/kit/converter_settings.h"

ConverterSettingsRecord ConverterSettings;
