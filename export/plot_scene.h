// The picture of export/plot.h as its renderer receives it: every line,
// area and text PLplot draws, placed beforehand, so that the drawing creates
// no C++ objects (a PLplot failure leaves it by longjmp). The renderer lives
// in its own module, libzl_plplot.so beside the programs, which plot_svg
// loads the first time a picture is drawn: a run that draws none does not
// load PLplot and its libraries.
#ifndef ZLADDER_EXPORT_PLOT_SCENE_H_
#define ZLADDER_EXPORT_PLOT_SCENE_H_

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "export/plot.h"

namespace zl {
namespace plot_scene {

// Colour map 0: the indices of the scene's colours.
enum Colour : int {
  kWhite = 0,
  kBlack = 1,
  kGrid = 2,
  kMask = 3,
  kZeroMark = 4,
  kFirstCurve = 5,  // the nominal curve, then the extras
  kLabelBox = 17,   // white, mostly opaque: behind a label over the curves
  kMaskEdge = 18,   // the requirements' limits, the shading's edge
};
struct Rgb {
  int r, g, b;
};
// The curves' colours are told apart with any colour vision: Okabe and
// Ito's (the page's, in its order) without their black and yellow, then
// Tol's muted ones, then the yellow, the faintest on white. The masks are a
// light tint of the vermillion, their limits a dark grey, thinner than any
// curve.
constexpr Rgb kPalette[] = {
    {255, 255, 255}, {0, 0, 0},       {215, 215, 215}, {250, 223, 208},
    {100, 100, 100}, {0, 114, 178},   {213, 94, 0},    {86, 180, 233},
    {230, 159, 0},   {0, 158, 115},   {204, 121, 167}, {51, 34, 136},
    {17, 119, 51},   {136, 34, 85},   {153, 153, 51},  {68, 170, 153},
    {240, 228, 66},  {255, 255, 255}, {90, 90, 90},
};
constexpr double kLabelBoxOpacity = 0.8;
constexpr int kColours = static_cast<int>(std::size(kPalette));
static_assert(kFirstCurve + 1 + static_cast<int>(kMaxExtraCurves) <= kLabelBox &&
                  kLabelBox < kColours && kMaskEdge < kColours,
              "one colour for every curve, and one for the labels' boxes");

constexpr int kSolid = 1;
constexpr int kDashed = 3;  // PLplot's line style 3: long dashes
constexpr double kCurveWidth = 2.5;

struct Polyline {
  std::vector<double> x, y;
  int colour = kBlack;
  int style = kSolid;
  double width = kCurveWidth;
};
struct Area {
  std::vector<double> x, y;
  int colour = kMask;
};
struct Text {
  double x = 0, y = 0, dx = 1, dy = 0, just = 0, scale = 1;
  int colour = kBlack;
  std::string text;
  bool boxed = false;  // on a box that hides the curves under it
};
// One window of world coordinates with its axes.
struct Axes {
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  std::string xopt, yopt;            // plbox options of the axes
  std::string grid_xopt, grid_yopt;  // and of the grid under the curves
  std::vector<Area> areas;
  std::vector<Polyline> lines;
  std::vector<Area> boxes;  // over the lines, under the texts
  std::vector<Text> texts;
};
struct Panel {
  double vx0 = 0, vx1 = 1, vy0 = 0, vy1 = 1;  // viewport, page fraction
  Axes main;
  bool has_right = false;
  Axes right;  // a second y axis on the right, same x
  std::string xlabel, ylabel, rlabel, heading;
};
struct Scene {
  std::vector<Text> page_texts;
  std::vector<Polyline> page_lines;
  std::vector<Panel> panels;
};

constexpr int kPageWidth = 1000;
constexpr int kPageHeight = 1400;

// The module's entry points, resolved by name. The scene crosses the
// boundary as a C++ object: the module is built with the programs, by the
// same compiler, from this header; kInterface changes whenever this header
// changes the scene's layout, and a module of another interface is refused.
inline constexpr int kInterface = 2;
inline constexpr const char* kModuleFile = "libzl_plplot.so";
// int zl_plplot_interface(void): kInterface of the module's build.
inline constexpr const char* kInterfaceSymbol = "zl_plplot_interface";
// int zl_plplot_broken(void): nonzero once PLplot is unusable in this
// process (an aborted start or end); no later picture may start.
inline constexpr const char* kBrokenSymbol = "zl_plplot_broken";
// int zl_plplot_render(const Scene* scene, std::string* svg, char* failure,
//                      std::size_t capacity): draws the scene as SVG into
// `svg` (PLplot writes to a stream in memory: no file is made); 0 when
// PLplot reported no failure, else 1 with PLplot's first message in
// `failure` (cut to capacity - 1 characters, NUL-terminated).
// Callers serialise the calls (PLplot's state is global).
inline constexpr const char* kRenderSymbol = "zl_plplot_render";
using InterfaceFunction = int (*)();
using BrokenFunction = int (*)();
using RenderFunction = int (*)(const Scene*, std::string*, char*, std::size_t);

}  // namespace plot_scene
}  // namespace zl

#endif  // ZLADDER_EXPORT_PLOT_SCENE_H_
