// libzl_plplot.so: the PLplot renderer of export/plot.cpp, loaded on demand
// (export/plot_scene.h says why). Only PLplot calls on a finished scene.
#include <plplot.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/plot_scene.h"

namespace zl {
namespace plot_scene {
namespace {


// ---- Drawing. Only PLplot calls on the finished scene: a failure inside
// PLplot jumps out of here.

constexpr double kCharMm = 3.2;  // default character height

void draw_text(const Text& t) {
  plcol0(t.colour);
  plschr(kCharMm, t.scale);
  plptex(t.x, t.y, t.dx, t.dy, t.just, t.text.c_str());
  plschr(kCharMm, 1);
}

void draw_line(const Polyline& l) {
  plcol0(l.colour);
  pllsty(l.style);
  plwidth(l.width);
  plline(static_cast<PLINT>(l.x.size()), l.x.data(), l.y.data());
  pllsty(kSolid);
  plwidth(1);
}

void draw_axes_content(const Axes& a) {
  plwind(a.x0, a.x1, a.y0, a.y1);
  for (const Area& area : a.areas) {
    plcol0(area.colour);
    plfill(static_cast<PLINT>(area.x.size()), area.x.data(), area.y.data());
  }
  // The grid first, light, under the curves.
  plcol0(kGrid);
  plwidth(1);
  plbox(a.grid_xopt.c_str(), 0, 0, a.grid_yopt.c_str(), 0, 0);
  for (const Polyline& l : a.lines) draw_line(l);
  for (const Area& box : a.boxes) {
    plcol0(box.colour);
    plfill(static_cast<PLINT>(box.x.size()), box.x.data(), box.y.data());
  }
  for (const Text& t : a.texts) draw_text(t);
}

void draw_panel(const Panel& p) {
  plvpor(p.vx0, p.vx1, p.vy0, p.vy1);
  draw_axes_content(p.main);
  plcol0(kBlack);
  plwidth(1);
  plbox(p.main.xopt.c_str(), 0, 0, p.main.yopt.c_str(), 0, 0);
  plmtex("b", 3.0, 0.5, 0.5, p.xlabel.c_str());
  plmtex("l", 4.5, 0.5, 0.5, p.ylabel.c_str());
  plmtex("t", 1.2, 0.0, 0.0, p.heading.c_str());
  if (p.has_right) {
    const Axes& r = p.right;
    plwind(r.x0, r.x1, r.y0, r.y1);
    for (const Polyline& l : r.lines) draw_line(l);
    plcol0(kBlack);
    plbox("", 0, 0, r.yopt.c_str(), 0, 0);
    plmtex("r", 4.0, 0.5, 0.5, p.rlabel.c_str());
  }
}

void draw_scene(const Scene& s) {
  pladv(0);
  plvpor(0, 1, 0, 1);
  plwind(0, 1, 0, 1);
  for (const Polyline& l : s.page_lines) draw_line(l);
  for (const Text& t : s.page_texts) draw_text(t);
  for (const Panel& p : s.panels) draw_panel(p);
}

void start_page(std::FILE* out) {
  plsdev("svg");
  plsfile(out);
  plspage(0, 0, kPageWidth, kPageHeight, 0, 0);
  plspause(0);
  plscmap0n(kColours);
  for (int k = 0; k < kColours; ++k) {
    plscol0(k, kPalette[k].r, kPalette[k].g, kPalette[k].b);
  }
  plscol0a(kLabelBox, kPalette[kLabelBox].r, kPalette[kLabelBox].g,
           kPalette[kLabelBox].b, kLabelBoxOpacity);
  plinit();
  plschr(kCharMm, 1);
}

// PLplot's failure hooks. PLplot goes on after an aborted operation (and
// may then crash: an aborted plinit leaves a half-built stream), and ends the
// process when plexit's handler returns; so both handlers keep the first
// message and jump back out of PLplot, which then only gets plend.
std::jmp_buf g_jump;
std::string g_failure;
// With plsError set, PLplot does not print the message of an aborted
// operation (the abort handler keeps its own copy, and jumps out before
// anything reads this buffer).
char g_plplot_message[1024];
PLINT g_plplot_code = 0;
// Set once plinit has returned. (A global: a local changed between setjmp
// and longjmp would have no defined value after the jump.)
bool g_page_started = false;
bool g_plplot_broken = false;

void keep_failure(const char* message) {
  if (g_failure.empty()) {
    g_failure = message && *message ? message : "PLplot failed";
  }
}
extern "C" int on_plplot_exit(const char* message) {
  keep_failure(message);
  std::longjmp(g_jump, 1);
}
extern "C" void on_plplot_abort(const char* message) {
  keep_failure(message);
  std::longjmp(g_jump, 1);
}

// Standard error sent to /dev/null while PLplot runs: its warnings (plwarn)
// have no handler. A failure still reaches the caller through the hooks.
class QuietStandardError {
 public:
  QuietStandardError() {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) return;
    std::fflush(stderr);
    saved_ = ::dup(2);
    if (saved_ >= 0) ::dup2(null_fd, 2);
    ::close(null_fd);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// The picture's stream: PLplot's driver writes it with stdio calls, and
// plend closes it. Its bytes go to a string of the caller's; a string that
// cannot grow fails the write (no exception may cross PLplot's C frames).
struct MemoryPicture {
  std::string* svg;
  bool closed = false;
  bool full = false;
};

extern "C" ssize_t write_picture(void* cookie, const char* bytes, std::size_t size) {
  MemoryPicture& p = *static_cast<MemoryPicture*>(cookie);
  try {
    p.svg->append(bytes, size);
  } catch (...) {
    p.full = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

extern "C" int close_picture(void* cookie) {
  static_cast<MemoryPicture*>(cookie)->closed = true;
  return 0;
}

std::string render_into(const Scene& scene, std::FILE* out);

// Draws the scene into `svg`; the first PLplot failure, or empty.
std::string render(const Scene& scene, std::string& svg) {
  MemoryPicture picture{&svg};
  cookie_io_functions_t io{};
  io.write = write_picture;
  io.close = close_picture;
  std::FILE* out = ::fopencookie(&picture, "w", io);
  if (out == nullptr) return "cannot open a picture in memory";
  std::string failure = render_into(scene, out);
  // plend closes the stream; after a failure PLplot may still hold it (and
  // is then marked broken: it is never used again).
  if (!picture.closed) std::fclose(out);
  if (failure.empty() && picture.full) failure = "no memory for the picture";
  return failure;
}

std::string render_into(const Scene& scene, std::FILE* out) {
  g_failure.clear();
  const QuietStandardError quiet;
  plsexit(on_plplot_exit);
  plsabort(on_plplot_abort);
  g_page_started = false;
  if (setjmp(g_jump) == 0) {
    plsError(&g_plplot_code, g_plplot_message);
    start_page(out);
    g_page_started = true;
    draw_scene(scene);
    plend();
  } else if (!g_page_started) {
    // An aborted plinit leaves PLplot's driver table half built: plend, and
    // every later plinit, would crash.
    g_plplot_broken = true;
  } else if (setjmp(g_jump) == 0) {
    plend();  // leave PLplot ready for the next picture
  } else {
    // plend failed too: PLplot is half ended, and no later picture may
    // start on it.
    g_plplot_broken = true;
  }
  return g_failure;
}

}  // namespace
}  // namespace plot_scene
}  // namespace zl

extern "C" {

__attribute__((visibility("default"))) int zl_plplot_interface() {
  return zl::plot_scene::kInterface;
}

__attribute__((visibility("default"))) int zl_plplot_broken() {
  return zl::plot_scene::g_plplot_broken ? 1 : 0;
}

__attribute__((visibility("default"))) int zl_plplot_render(
    const zl::plot_scene::Scene* scene, std::string* svg, char* failure,
    std::size_t capacity) {
  const std::string message = zl::plot_scene::render(*scene, *svg);
  if (message.empty()) return 0;
  if (capacity > 0) {
    const std::size_t n = std::min(message.size(), capacity - 1);
    std::memcpy(failure, message.data(), n);
    failure[n] = '\0';
  }
  return 1;
}

}  // extern "C"
