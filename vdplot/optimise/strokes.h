// The strokes the optimiser works on live with the joining, in operate/.
#pragma once

#include "vdplot/operate/strokes.h"
