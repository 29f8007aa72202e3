// Stand-in for the curve rasterisation until it is built: every curve stays
// empty. The curve module replaces this file with TemplateCurve's own
// definition of fromPolyline.
#include "features/template/template_curve.h"

namespace ridgel {

void TemplateCurve::fromPolyline(const PolylinePoint*, int, int) { count = 0; }

}  // namespace ridgel
