// Minutia import: the detector's minutiae, most reliable first, into the
// template's minutia records.
#pragma once

#include "features/template/rd_template.h"
#include "nbis/minutiae.h"

namespace ridgel {

// Template angle (whole degrees 0..359, counter-clockwise, y up) of an NBIS
// direction (0 pointing up, clockwise, 180 / numDirections degrees a unit):
// a = trunc(unit x direction + 90), angle = 360 - (a mod 360), 360 as 0.
int nbisDirectionToDegrees(int direction, int numDirections);

// The template record of one NBIS minutia: x, y, type 1 for a ridge ending
// else 2, the converted angle, every other field 0.
Minutia toTemplateMinutia(const nbis::MINUTIA& m, int numDirections);

// Ordering of the import: -1 when a is more reliable than b, 1 when less,
// 0 when equal.
int compareReliability(const nbis::MINUTIA& a, const nbis::MINUTIA& b);

// Adds the list's minutiae to `tpl` in order of reliability, highest first
// (equal reliabilities keep the list's order; the list itself is not
// reordered): first every minutia of reliability reliabilityMin or more,
// then any others until the template holds minMinutiae; never beyond the
// template's capacity (limits.maxMinutiae). A minutia within 3 pixels in x
// and y of a stored one is skipped. Returns the template's minutia count.
int importMinutiae(RdTemplate& tpl, const nbis::MINUTIAE* list, double reliabilityMin,
                   int minMinutiae, int numDirections);

}  // namespace ridgel
