// The plot file's number form, on its own so that tools outside vdpen can link it.
#pragma once
#include <cstdint>

// Thousandths of a millimetre as plot text ("12.345", "-.266", "0"); `text`
// has room for 16 bytes. Returns the length written (a NUL follows).
int plot_number(int32_t v, char* text);
