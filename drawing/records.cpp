/*
 * Holds the program's shared drawing record, initially with empty names and zero counts.
 */
#include "drawing/records.h"

DrawingInfoRecord DrawingInfo;
