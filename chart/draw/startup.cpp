// SPDX-License-Identifier: MIT
#include "chart/draw/startup.h"

namespace qv {

StartupResult RegisterDriverAndFonts(Graph& graph, const StartupImages& images) {
  StartupResult result;
  // Builds the failure from the stage's name and the graph's current error text, sets exit code 1
  // and returns a copy of the result, so each failing step can return it directly.
  auto fail = [&](const char* name) {
    result.ok = false;
    result.failure = std::string(name) + ":" + Graph::GraphErrorMsg(graph.GraphResult());
    result.exit_code = 1;
    return result;
  };
  // The driver is registered before any font; a negative result is a failure.
  if (graph.RegisterBGIdriver(images.driver.data, images.driver.size) < 0) return fail("EGA/VGA");
  const struct {
    const char* name;
    BgiImage image;
  } fonts[] = {
      {"Gothic", images.gothic},
      {"SansSerif", images.sans_serif},
      {"Small", images.small},
      {"Triplex", images.triplex},
  };
  // Fonts are registered in the order listed, and the loop stops at the first failure, so later
  // fonts stay unregistered.
  for (const auto& font : fonts) {
    if (graph.RegisterBGIfont(font.image.data, font.image.size) < 0) return fail(font.name);
  }
  result.ok = true;
  return result;
}

StartupResult StartGraphics(Graph& graph) {
  StartupResult result;
  int driver = kDetect;
  int mode = 0;
  // After detection `driver` holds the detected driver, or a negative error code when none starts.
  graph.InitGraph(driver, mode, "");
  if (driver == kEGA || driver == kVGA) {
    // Mode 1 is the 640 x 350 two-page mode; other adapters keep the detected mode but are
    // flagged.
    graph.SetGraphMode(1);
    mode = 1;
  } else {
    result.wrong_video = true;
  }
  result.driver = driver;
  result.mode = mode;
  // On failure `driver` holds the error code, so it is what the message text is taken from.
  if (graph.GraphResult() != grOk) {
    result.failure = "Graphics init error: " + Graph::GraphErrorMsg(driver);
    // Advice is given only when no adapter was found, falling back to a fixed text when no reason
    // is given.
    if (driver == grNotDetected) {
      const std::string why = graph.WhyNotDetected();
      result.advice =
          "qvchart: " + (why.empty() ? std::string("no display found") : why) + "; try qvchart --snapshot chart.png";
    }
    result.exit_code = 1;
    return result;
  }
  result.ok = true;
  return result;
}

StartupResult StartChartGraphics(Graph& graph, const StartupImages& images) {
  // Registration has to come before InitGraph; if it fails, graphics are never started.
  StartupResult registered = RegisterDriverAndFonts(graph, images);
  if (!registered.ok) return registered;
  return StartGraphics(graph);
}

}  // namespace qv
