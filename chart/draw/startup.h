// SPDX-License-Identifier: MIT
#pragma once
// Graphics start-up of the chart program: the driver and the four stroked
// fonts held inside the program are registered, then the graphics start with
// adapter detection in the 640 x 350, two-page mode. Nothing here writes or
// exits: the result says what the run does next.
#include <string>

#include "platform/graphics/bgi_image.h"
#include "platform/graphics/graph.h"

namespace qv {

struct StartupResult {
  bool ok = false;           // graphics running (perhaps on a wrong adapter)
  bool wrong_video = false;  // the adapter is neither EGA nor VGA
  int driver = 0;            // detected driver, or the negative error code
  int mode = 0;
  // On failure: the line to write (without its line end), any further
  // advice line (may be empty) and the exit code.
  std::string failure;
  std::string advice;
  int exit_code = 0;
};

// The images registered, in registration order; the built-in ones unless a
// test hands in others.
struct StartupImages {
  BgiImage driver = EgaVgaDriverImage();
  BgiImage gothic = GothicFontImage();
  BgiImage sans_serif = SansSerifFontImage();
  BgiImage small = SmallFontImage();
  BgiImage triplex = TriplexFontImage();
};

// Registers the EGA/VGA driver, then Gothic, SansSerif, Small and Triplex,
// stopping at the first failure ("<Name>:<error text>", exit code 1).
StartupResult RegisterDriverAndFonts(Graph& graph, const StartupImages& images = {});

// InitGraph with detection; mode 1 on EGA and VGA, the wrong-video flag on
// any other adapter; "Graphics init error: <error text>", exit code 1, when
// the graphics cannot start.
StartupResult StartGraphics(Graph& graph);

// Both, in that order.
StartupResult StartChartGraphics(Graph& graph, const StartupImages& images = {});

}  // namespace qv
