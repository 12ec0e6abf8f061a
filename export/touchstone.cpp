#include "export/touchstone.h"

#include <cmath>
#include <cstdio>

#include "analysis/scattering.h"
#include "export/equalizer_scattering.h"
#include "common/failure.h"

namespace zl {

namespace {

// Terminations closer than this, relative, are the same reference.
constexpr double kSameOhms = 1e-9;

constexpr double kTwoPi = 6.283185307179586476925286766559;

std::string printable(const std::string& s) {
  std::string out;
  for (char c : s) out += (c >= ' ' && c <= '~') ? c : '?';
  return out;
}

// 15 significant digits; a -0 written as 0.
void append_number(std::string& line, double x) {
  if (x == 0) x = 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, " %.15g", x);
  line += buf;
}

void append_complex(std::string& line, const std::complex<double>& z) {
  append_number(line, z.real());
  append_number(line, z.imag());
}

std::string ohms_text(double r) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", r);
  return buf;
}

}  // namespace

std::string touchstone_text(const Network& net, const std::vector<double>& frequencies_hz,
                            const TouchstoneOptions& options) {
  if (frequencies_hz.empty()) raise_bad_input("A Touchstone file needs a frequency");
  std::vector<double> w;
  w.reserve(frequencies_hz.size());
  for (double f : frequencies_hz) {
    if (!(f > 0) || !std::isfinite(f)) {
      raise_bad_input("A frequency of the Touchstone file is not finite and above 0");
    }
    w.push_back(kTwoPi * f);
  }
  PortReferences ref = port_references(net);
  // Terminations equal but for the rounding of the synthesis (an odd-order
  // ladder's load, 49.999999999999986 ohm for 50) are one reference: the
  // difference moves no S-parameter by more than 1e-9.
  const bool equal = std::fabs(ref.port1_ohms - ref.port2_ohms) <= kSameOhms * ref.port1_ohms;
  if (equal) ref.port2_ohms = ref.port1_ohms;
  std::vector<SParameters> s = scattering(net, w, ref);
  const EqualizerCircuit& eq = options.equalizer;
  if (!eq.empty()) {
    if (net.far_end != FarEnd::kLoad ||
        !(std::fabs(eq.ohms - ref.port2_ohms) <= kSameOhms * ref.port2_ohms)) {
      raise_bad_input("A delay equalizer of the Touchstone file follows a ladder whose load "
                      "is the equalizer's resistance");
    }
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = cascaded(s[i], equalizer_scattering(eq, w[i]));
  }

  std::string text;
  for (const std::string& c : options.comments) text += "! " + printable(c) + "\n";
  if (!eq.empty()) {
    text += "! The cascade: the ladder, then its delay equalizer of " +
            std::to_string(eq.sections.size()) +
            " bridged T all-pass sections (LE<k>A, LE<k>B, KE<k>, CE<k>A, LE<k>C, CE<k>B)\n";
  }
  text += "! Port 1: the input, referred to " + ohms_text(ref.port1_ohms) +
          " ohm; port 2: the output, referred to " + ohms_text(ref.port2_ohms) + " ohm\n";
  if (net.far_end != FarEnd::kLoad || net.source_ohms == 0) {
    text += std::string("! The ladder's ") +
            (net.source_ohms == 0 ? "source is an ideal voltage source"
             : net.far_end == FarEnd::kOpen ? "far end is open"
                                            : "far end is shorted") +
            ": that port is referred to the other's resistance; the designed "
            "loss is not -20 log10 |S21| then\n";
  }
  if (equal) {
    text += "# HZ S RI R " + ohms_text(ref.port1_ohms) + "\n";
    text += "! freq ReS11 ImS11 ReS21 ImS21 ReS12 ImS12 ReS22 ImS22\n";
  } else {
    text += "[Version] 2.0\n";
    text += "# HZ S RI R " + ohms_text(ref.port1_ohms) + "\n";
    text += "[Number of Ports] 2\n";
    text += "[Two-Port Data Order] 12_21\n";
    text += "[Number of Frequencies] " + std::to_string(frequencies_hz.size()) + "\n";
    text += "[Reference] " + ohms_text(ref.port1_ohms) + " " + ohms_text(ref.port2_ohms) + "\n";
    text += "[Network Data]\n";
    text += "! freq ReS11 ImS11 ReS12 ImS12 ReS21 ImS21 ReS22 ImS22\n";
  }
  text.reserve(text.size() + frequencies_hz.size() * 9 * 23);
  std::string line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    line.clear();
    char f[40];
    std::snprintf(f, sizeof f, "%.15g", frequencies_hz[i]);
    line += f;
    append_complex(line, s[i].s11);
    if (equal) {
      append_complex(line, s[i].s21);
      append_complex(line, s[i].s12);
    } else {
      append_complex(line, s[i].s12);
      append_complex(line, s[i].s21);
    }
    append_complex(line, s[i].s22);
    text += line;
    text += '\n';
  }
  if (!equal) text += "[End]\n";
  return text;
}

}  // namespace zl
