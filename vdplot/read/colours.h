// The colour keywords of CSS.
#pragma once

#include <string>

namespace vdplot {

// A lower-case keyword as 0xRRGGBB; false when it names none.
bool NamedColour(const std::string& name, long* rgb);

}  // namespace vdplot
