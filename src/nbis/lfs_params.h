// The detector's parameter record (NBIS's LFSPARMS, field for field) and its
// two built-in sets: NBIS's stock set and the extractor's product set.
#pragma once

#include "nbis/lfs_constants.h"

namespace ridgel::nbis {

struct LFSPARMS {
  // Image controls.
  int pad_value;
  int join_line_radius;

  // Map controls.
  int blocksize;     // pixel size of a map block
  int windowsize;    // pixel size of the window analysed around a block
  int windowoffset;  // offset from a block's origin to its window's origin
  int num_directions;
  double start_dir_angle;
  int rmv_valid_nbr_min;
  double dir_strength_min;
  int dir_distance_max;
  int smth_valid_nbr_min;
  int vort_valid_nbr_min;
  int highcurv_vorticity_min;
  int highcurv_curvature_min;
  int min_interpolate_nbrs;
  int percentile_min_max;
  int min_contrast_delta;

  // DFT controls.
  int num_dft_waves;
  double powmax_min;
  double pownorm_min;
  double powmax_max;
  int fork_interval;
  double fork_pct_powmax;
  double fork_pct_pownorm;

  // Binarisation controls.
  int dirbin_grid_w;
  int dirbin_grid_h;
  int isobin_grid_dim;
  int num_fill_holes;

  // Minutia detection controls.
  int max_minutia_delta;
  double max_high_curve_theta;
  int high_curve_half_contour;
  int min_loop_len;
  double min_loop_aspect_dist;
  double min_loop_aspect_ratio;

  // Minutia link controls.
  int link_table_dim;
  int max_link_dist;
  int min_theta_dist;
  int maxtrans;
  double score_theta_norm;
  double score_dist_norm;
  double score_dist_weight;
  double score_numerator;

  // False minutia removal controls.
  int max_rmtest_dist;
  int max_hook_len;
  int max_half_loop;
  int trans_dir_pix;
  int small_loop_len;
  int side_half_contour;
  int inv_block_margin;
  int rm_valid_nbr_min;
  int max_overlap_dist;
  int max_overlap_join_dist;
  int malformation_steps_1;
  int malformation_steps_2;
  double min_malformation_ratio;
  int max_malformation_dist;
  int pores_trans_r;
  int pores_perp_steps;
  int pores_steps_fwd;
  int pores_steps_bwd;
  double pores_min_dist2;
  double pores_max_ratio;

  // Ridge counting controls.
  int max_nbrs;
  int max_ridge_steps;
};

// NBIS's stock set (lfsparms_V2): 16 directions.
inline constexpr LFSPARMS kLfsParmsV2 = {
    128, 1,                                                      // image
    8, 24, 8, 16, kPi / 2.0, 3, 0.2, 3, 7, 7, 5, 5, 2, 10, 5,    // maps
    4, 100000.0, 3.8, 50000000.0, 2, 0.7, 0.75,                  // DFT
    7, 9, 0, 3,                                                  // binarisation
    10, kPi / 3.0, 14, 20, 1.0, 2.25,                            // detection
    0, 0, 0, 2, 0.0, 0.0, 0.0, 0.0,                              // links
    16, 30, 30, 4, 15, 7, 4, 7, 8, 6, 10, 20, 2.0, 20,           // removal
    3, 12, 10, 8, 0.5, 2.25,                                     // pores
    5, 10,                                                       // ridge counts
};

// The extractor's built-in set: the stock set with 32 directions and the
// thresholds scaled to them.
inline constexpr LFSPARMS kLfsParmsProduct = [] {
  LFSPARMS p = kLfsParmsV2;
  p.num_directions = 32;
  p.highcurv_vorticity_min = 10;
  p.highcurv_curvature_min = 10;
  p.fork_interval = 4;
  return p;
}();

}  // namespace ridgel::nbis
