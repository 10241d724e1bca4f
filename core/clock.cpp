/*
 * Defines the two frame-clock readings, both zero before the first frame.
 */
#include "core/clock.h"

double currentTime = 0;
double previousTime = 0;
