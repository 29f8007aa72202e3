/*
 * Fills matcher parameters: defaults come from the struct's member initialisers; consolidation
 * narrows the rotation window, rotation tolerance and lookup-table margins.
 */
#include "matching/enrollment/graph_match/graph_match_params.h"

namespace ridgel {

void setDefaultGraphMatchParams(GraphMatchParams* params) { *params = GraphMatchParams(); }

void setConsolidationGraphMatchParams(GraphMatchParams* params) {
  setDefaultGraphMatchParams(params);
  params->rotationWindow = 60;
  params->rotationTolerance = 20;
  params->tableAngleMargin = 1;
  params->tableLengthMargin = 0.0f;
}

}  // namespace ridgel
