// Cosine and sine of every map direction on the doubled circle (init_dir2rad),
// used to average neighbouring directions.
#pragma once

#include <vector>

namespace ridgel::nbis {

struct Dir2Rad {
  int ndirs = 0;
  std::vector<double> cos;  // cos(2 pi d / ndirs), cut to 1/16384
  std::vector<double> sin;
};

// Builds the table for ndirs directions (ndirs > 0).
Dir2Rad init_dir2rad(int ndirs);

}  // namespace ridgel::nbis
