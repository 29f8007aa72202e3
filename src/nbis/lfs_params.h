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
inline constexpr LFSPARMS kLfsParmsV2 = [] {
  LFSPARMS p{};
  p.pad_value = 128;
  p.join_line_radius = 1;
  p.blocksize = 8;
  p.windowsize = 24;
  p.windowoffset = 8;
  p.num_directions = 16;
  p.start_dir_angle = kPi / 2.0;
  p.rmv_valid_nbr_min = 3;
  p.dir_strength_min = 0.2;
  p.dir_distance_max = 3;
  p.smth_valid_nbr_min = 7;
  p.vort_valid_nbr_min = 7;
  p.highcurv_vorticity_min = 5;
  p.highcurv_curvature_min = 5;
  p.min_interpolate_nbrs = 2;
  p.percentile_min_max = 10;
  p.min_contrast_delta = 5;
  p.num_dft_waves = 4;
  p.powmax_min = 100000.0;
  p.pownorm_min = 3.8;
  p.powmax_max = 50000000.0;
  p.fork_interval = 2;
  p.fork_pct_powmax = 0.7;
  p.fork_pct_pownorm = 0.75;
  p.dirbin_grid_w = 7;
  p.dirbin_grid_h = 9;
  p.isobin_grid_dim = 0;
  p.num_fill_holes = 3;
  p.max_minutia_delta = 10;
  p.max_high_curve_theta = kPi / 3.0;
  p.high_curve_half_contour = 14;
  p.min_loop_len = 20;
  p.min_loop_aspect_dist = 1.0;
  p.min_loop_aspect_ratio = 2.25;
  p.link_table_dim = 0;
  p.max_link_dist = 0;
  p.min_theta_dist = 0;
  p.maxtrans = 2;
  p.score_theta_norm = 0.0;
  p.score_dist_norm = 0.0;
  p.score_dist_weight = 0.0;
  p.score_numerator = 0.0;
  p.max_rmtest_dist = 16;
  p.max_hook_len = 30;
  p.max_half_loop = 30;
  p.trans_dir_pix = 4;
  p.small_loop_len = 15;
  p.side_half_contour = 7;
  p.inv_block_margin = 4;
  p.rm_valid_nbr_min = 7;
  p.max_overlap_dist = 8;
  p.max_overlap_join_dist = 6;
  p.malformation_steps_1 = 10;
  p.malformation_steps_2 = 20;
  p.min_malformation_ratio = 2.0;
  p.max_malformation_dist = 20;
  p.pores_trans_r = 3;
  p.pores_perp_steps = 12;
  p.pores_steps_fwd = 10;
  p.pores_steps_bwd = 8;
  p.pores_min_dist2 = 0.5;
  p.pores_max_ratio = 2.25;
  p.max_nbrs = 5;
  p.max_ridge_steps = 10;
  return p;
}();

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
