// The classifier's parameter records (NBIS's PCASYS records, field for field)
// and the two built-in sets: the PNN set the library uses and its MLP twin.
#pragma once

#include <string>

namespace ridgel::nbis {

struct SGMNT_PRS {
  int fac_n;
  int min_fg;
  int max_fg;
  int nerode;
  int rsblobs;
  int fill;
  int min_n;
  int hist_thresh;
  int origras_wmax;
  int origras_hmax;
  float fac_min;
  float fac_del;
  float slope_thresh;
};

struct ENHNC_PRS {
  int rr1;
  int rr2;
  float pow;
};

struct RORS_PRS {
  int slit_range_thresh;
};

struct R92A_PRS {
  float discard_thresh;
};

struct RGAR_PRS {
  int std_corepixel_x;
  int std_corepixel_y;
};

struct PSEUDO_PRS {
  float slthresh0;
  float slthresh1;
  float smooth_cwt;
  float stepsize;
  int max_tilt;
  int min_side_turn;
  int initi_s;
  int initi_e;
  int initj_s;
  int initj_e;
  int maxsteps_eachdir;
  int nsmooth;
  int maxturn;
};

struct COMBINE_PRS {
  float clash_confidence;
};

constexpr int kPnnClassifier = 1;
constexpr int kMlpClassifier = 2;

// The records of one set and the weight-file paths built from the folder.
struct PcasysParms {
  SGMNT_PRS sgmnt;
  ENHNC_PRS enhnc;
  RORS_PRS rors;
  R92A_PRS r92a;
  RGAR_PRS rgar;
  PSEUDO_PRS pseudo;
  COMBINE_PRS combine;
  int network_type;       // kPnnClassifier or kMlpClassifier
  int trnsfrm_nrows_use;  // rows of the transform matrix used (features)
  std::string cls_str;    // class letters for the class indices
  int pnn_nprotos_use;
  int pnn_nclasses;
  float pnn_osf;          // factor of the PNN's Gaussian kernel
  std::string tmat_file;
  std::string prototypes_file;
  std::string classes_file;
  std::string mlp_weights_file;
};

// The PNN set with its file names under folder (the folder is prefixed to
// each name unchanged, so it ends with a path separator).
PcasysParms pcasys_default_parms(const std::string& folder);

// The MLP twin: sgmnt size limits 2000 x 2000, classifier 2, 128 features
// and the MLP transform matrix.
PcasysParms pcasys_default_parms_mlp(const std::string& folder);

}  // namespace ridgel::nbis
