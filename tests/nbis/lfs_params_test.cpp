// The two built-in parameter sets against NBIS's own values, field by field.
#include "nbis/lfs_params.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>

#include "support/test_data.h"

namespace ridgel::nbis {
namespace {

// "name type value" lines in LFSPARMS order, values printed as the
// reference prints them (%d, %.17g).
std::string describe(const LFSPARMS& p) {
  std::ostringstream out;
  // Generic lambda: value keeps the field's own type, so the constexpr branch picks the format per
  // field. Doubles go through %.17g, which prints enough digits to round-trip, so equal text means
  // equal values. Everything else is streamed as an int line.
  auto line = [&out](const char* name, auto value) {
    char text[64];
    if constexpr (std::is_same_v<decltype(value), double>) {
      std::snprintf(text, sizeof text, "%.17g", value);
      out << name << " double " << text << "\n";
    } else {
      out << name << " int " << value << "\n";
    }
  };
// Stringising gives each line the member's exact name. The calls below must stay in the reference
// file's order, because the test compares the whole text at once and a reordered or missing field
// shows as a mismatch.
#define RIDGEL_FIELD(f) line(#f, p.f)
  RIDGEL_FIELD(pad_value);
  RIDGEL_FIELD(join_line_radius);
  RIDGEL_FIELD(blocksize);
  RIDGEL_FIELD(windowsize);
  RIDGEL_FIELD(windowoffset);
  RIDGEL_FIELD(num_directions);
  RIDGEL_FIELD(start_dir_angle);
  RIDGEL_FIELD(rmv_valid_nbr_min);
  RIDGEL_FIELD(dir_strength_min);
  RIDGEL_FIELD(dir_distance_max);
  RIDGEL_FIELD(smth_valid_nbr_min);
  RIDGEL_FIELD(vort_valid_nbr_min);
  RIDGEL_FIELD(highcurv_vorticity_min);
  RIDGEL_FIELD(highcurv_curvature_min);
  RIDGEL_FIELD(min_interpolate_nbrs);
  RIDGEL_FIELD(percentile_min_max);
  RIDGEL_FIELD(min_contrast_delta);
  RIDGEL_FIELD(num_dft_waves);
  RIDGEL_FIELD(powmax_min);
  RIDGEL_FIELD(pownorm_min);
  RIDGEL_FIELD(powmax_max);
  RIDGEL_FIELD(fork_interval);
  RIDGEL_FIELD(fork_pct_powmax);
  RIDGEL_FIELD(fork_pct_pownorm);
  RIDGEL_FIELD(dirbin_grid_w);
  RIDGEL_FIELD(dirbin_grid_h);
  RIDGEL_FIELD(isobin_grid_dim);
  RIDGEL_FIELD(num_fill_holes);
  RIDGEL_FIELD(max_minutia_delta);
  RIDGEL_FIELD(max_high_curve_theta);
  RIDGEL_FIELD(high_curve_half_contour);
  RIDGEL_FIELD(min_loop_len);
  RIDGEL_FIELD(min_loop_aspect_dist);
  RIDGEL_FIELD(min_loop_aspect_ratio);
  RIDGEL_FIELD(link_table_dim);
  RIDGEL_FIELD(max_link_dist);
  RIDGEL_FIELD(min_theta_dist);
  RIDGEL_FIELD(maxtrans);
  RIDGEL_FIELD(score_theta_norm);
  RIDGEL_FIELD(score_dist_norm);
  RIDGEL_FIELD(score_dist_weight);
  RIDGEL_FIELD(score_numerator);
  RIDGEL_FIELD(max_rmtest_dist);
  RIDGEL_FIELD(max_hook_len);
  RIDGEL_FIELD(max_half_loop);
  RIDGEL_FIELD(trans_dir_pix);
  RIDGEL_FIELD(small_loop_len);
  RIDGEL_FIELD(side_half_contour);
  RIDGEL_FIELD(inv_block_margin);
  RIDGEL_FIELD(rm_valid_nbr_min);
  RIDGEL_FIELD(max_overlap_dist);
  RIDGEL_FIELD(max_overlap_join_dist);
  RIDGEL_FIELD(malformation_steps_1);
  RIDGEL_FIELD(malformation_steps_2);
  RIDGEL_FIELD(min_malformation_ratio);
  RIDGEL_FIELD(max_malformation_dist);
  RIDGEL_FIELD(pores_trans_r);
  RIDGEL_FIELD(pores_perp_steps);
  RIDGEL_FIELD(pores_steps_fwd);
  RIDGEL_FIELD(pores_steps_bwd);
  RIDGEL_FIELD(pores_min_dist2);
  RIDGEL_FIELD(pores_max_ratio);
  RIDGEL_FIELD(max_nbrs);
  RIDGEL_FIELD(max_ridge_steps);
#undef RIDGEL_FIELD
  return out.str();
}

// The reference file with its column padding folded to single spaces.
std::string readParams(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  std::string name, type, value;
  int lines = 0;
  // Each >> skips any run of whitespace, so the column padding and line breaks collapse and each
  // three tokens become one line. The counter is only bumped after a full read, and output stops
  // after 100 lines, above the 64 fields describe prints.
  while (in >> name >> type >> value && ++lines <= 100) {
    out << name << " " << type << " " << value << "\n";
  }
  // A missing or unreadable file yields an empty string, which cannot equal a dump.
  return out.str();
}

// Each set is compared as one string, so a failure prints both texts.
TEST(LfsParms, SetsEqualNbisDumpsFieldByField) {
  RIDGEL_REQUIRE_DATA(stock, "mindtct-ref/params/stock.txt");
  RIDGEL_REQUIRE_DATA(product, "mindtct-ref/params/product.txt");
  EXPECT_EQ(describe(kLfsParmsV2), readParams(stock));
  EXPECT_EQ(describe(kLfsParmsProduct), readParams(product));
}

TEST(LfsParms, ProductSetDiffersFromStockInFourFields) {
  // These eight checks pin the four differing values on each side.
  EXPECT_EQ(kLfsParmsV2.num_directions, 16);
  EXPECT_EQ(kLfsParmsProduct.num_directions, 32);
  EXPECT_EQ(kLfsParmsV2.highcurv_vorticity_min, 5);
  EXPECT_EQ(kLfsParmsProduct.highcurv_vorticity_min, 10);
  EXPECT_EQ(kLfsParmsV2.highcurv_curvature_min, 5);
  EXPECT_EQ(kLfsParmsProduct.highcurv_curvature_min, 10);
  EXPECT_EQ(kLfsParmsV2.fork_interval, 2);
  EXPECT_EQ(kLfsParmsProduct.fork_interval, 4);
  // Setting the four fields back to their stock values must make the whole dump equal, which
  // proves no other field of the two sets differs.
  LFSPARMS p = kLfsParmsProduct;
  p.num_directions = 16;
  p.highcurv_vorticity_min = 5;
  p.highcurv_curvature_min = 5;
  p.fork_interval = 2;
  EXPECT_EQ(describe(p), describe(kLfsParmsV2));
}

}  // namespace
}  // namespace ridgel::nbis
