// Distances and stroke ends live with the joining, in operate/.
#pragma once

#include "vdplot/operate/points.h"
