// What each SVG element is to the reader: drawn, a shape, a container, and
// whether its conditions hold.
#pragma once

#include <string>

#include "vdplot/read/xml_tree.h"

namespace vdplot {

// Elements that are never drawn where they stand; their children neither.
bool NeverDrawn(const std::string& name);
bool IsShape(const std::string& name);
bool IsContainer(const std::string& name);
// systemLanguage as English speakers see it; requiredExtensions never holds.
bool ConditionsHold(const XmlElement& e);

}  // namespace vdplot
