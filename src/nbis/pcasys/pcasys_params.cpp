// The classifier's built-in parameter sets.
#include "nbis/pcasys/pcasys_params.h"

namespace ridgel::nbis {

// Values follow the records' field order: sgmnt's origras_wmax and origras_hmax are 4000 and 8000,
// and min_fg..max_fg is 2000..8000 blocks.
PcasysParms pcasys_default_parms(const std::string& folder) {
  PcasysParms p{};
  p.sgmnt = {5, 2000, 8000, 3, 1, 1, 25, 20, 4000, 8000, 0.75f, 0.05f, 0.9f};
  p.enhnc = {150, 449, 0.3f};
  p.rors = {10};
  p.r92a = {0.01f};
  p.rgar = {245, 189};
  p.pseudo = {0.0f, 0.04f, 0.0f, 1.0f, 45, 70, 11, 46, 11, 50, 200, 3, 40};
  p.combine = {0.9f};
  p.network_type = kPnnClassifier;
  p.trnsfrm_nrows_use = 64;
  p.cls_str = "ALRSTW";
  p.pnn_nprotos_use = 24300;
  p.pnn_nclasses = 6;
  p.pnn_osf = 1.36875f;
  p.tmat_file = folder + "pnn_tmat.bin";
  p.prototypes_file = folder + "profvs.bin";
  p.classes_file = folder + "procls.asc";
  p.mlp_weights_file = folder + "mlp_wts.bin";
  return p;
}

// Everything but the size limits, type, feature count and transform file comes from the PNN set;
// mlp_weights_file already names mlp_wts.bin there.
PcasysParms pcasys_default_parms_mlp(const std::string& folder) {
  PcasysParms p = pcasys_default_parms(folder);
  p.sgmnt.origras_wmax = 2000;
  p.sgmnt.origras_hmax = 2000;
  p.network_type = kMlpClassifier;
  p.trnsfrm_nrows_use = 128;
  p.tmat_file = folder + "mlp_tmat.bin";
  return p;
}

}  // namespace ridgel::nbis
