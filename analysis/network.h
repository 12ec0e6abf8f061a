// A realized ladder as a circuit: named elements between named nodes,
// grouped into the arms of the ladder.
//
// The ladder runs from the source end. A series arm lies in the line between
// two successive line nodes; a shunt arm joins a line node to ground. An arm
// is one element, or several arms in series or in parallel, so that every
// branch form of the low-pass, high-pass, band-pass and band-stop ladders is
// one tree: a shunt capacitor, a series inductor, a parallel L-C tank in the
// line, a series L-C to ground, and the four-element arms of band-pass and
// band-stop ladders.
//
// Values are in one consistent set of units: normalized (ohm level 1,
// pass-band edge 1 rad/s) or denormalized (ohms, farads, henries, rad/s).
// The element list is the ladder's own order (the order of the table and of
// the JSON list); every arm refers to its elements by index into it.
//
// Nodes: "0" is ground, "in" the input terminal (after the source resistor),
// "out" the output terminal (before the load); the nodes between are named by
// the builder (`assign_nodes`) so that the JSON list and the netlist agree.
#ifndef ZLADDER_ANALYSIS_NETWORK_H_
#define ZLADDER_ANALYSIS_NETWORK_H_

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zl {

enum class ElementKind { kCapacitor, kInductor };

struct Element {
  std::string name;  // "C1", "L2", ...
  ElementKind kind = ElementKind::kCapacitor;
  double value = 0;  // farads or henries (or normalized), above 0
  // Quality factor; infinity: lossless. With loss_w = 0 it is constant: an
  // inductor is jwL + wL/Q in series, a capacitor jwC + wC/Q in parallel,
  // at every w.
  double q = std::numeric_limits<double>::infinity();
  // Above 0: the loss is a fixed resistance that gives the Q at the angular
  // frequency loss_w (in the unit of w) only, as a resistor measured there
  // does: an inductor jwL + loss_w*L/Q, a capacitor jwC + loss_w*C/Q, at
  // every w (at w = 0 too). Finite and at least 0.
  double loss_w = 0;
  // Parasitics of a real part (analysis/element_model.h), each finite and
  // at least 0, 0 none: an inductor's own capacitance across it (the one
  // that resonates with it at its self-resonant frequency), a capacitor's
  // series inductance and resistance. The other kind's fields stay 0.
  double parallel_c = 0;
  double series_l = 0, series_r = 0;
  std::string from, to;  // nodes, set by assign_nodes
};

struct Arm {
  enum class Form { kElement, kSeries, kParallel };
  Form form = Form::kElement;
  std::size_t element = 0;  // kElement: index into Network::elements
  std::vector<Arm> parts;   // kSeries, kParallel: two or more arms

  static Arm of(std::size_t element_index) {
    Arm a;
    a.element = element_index;
    return a;
  }
  static Arm series(std::vector<Arm> parts) {
    Arm a;
    a.form = Form::kSeries;
    a.parts = std::move(parts);
    return a;
  }
  static Arm parallel(std::vector<Arm> parts) {
    Arm a;
    a.form = Form::kParallel;
    a.parts = std::move(parts);
    return a;
  }
};

enum class Place { kShunt, kSeries };

struct Branch {
  Place place = Place::kShunt;
  Arm arm;
};

// The far end of the ladder.
//   kLoad   a load resistor: the loss is the transducer loss
//           10*log10(Pmax/PL), Pmax = |Vs|^2/(4*Rs) the available power of
//           the source and PL the power in the load.
//   kOpen   no load: 20*log10(|Vs|/|V2|), V2 the voltage at the open end;
//   kShort  a short circuit: 20*log10(|Vs/Rs|/|I2|), I2 the current in it.
// kOpen and kShort (a singly terminated ladder) give the loss against the
// source connected straight to the open or short end: 0 at w = 0.
// A source resistance of 0 is an ideal voltage source, with kLoad only (the
// singly terminated ladder driven from a voltage source): the loss is then
// 20*log10(|Vs|/|V2|), V2 the voltage across the load, which is 0 at w = 0
// when the load is reached through inductors only.
enum class FarEnd { kLoad, kOpen, kShort };

struct Network {
  std::vector<Element> elements;  // ladder order
  std::vector<Branch> branches;   // from the source end
  double source_ohms = 1;         // above 0; 0: ideal voltage source (kLoad)
  FarEnd far_end = FarEnd::kLoad;
  double load_ohms = 1;  // kLoad only; above 0
};

// Refuses (bad input) a network that cannot be analysed: a source
// resistance not finite and above 0 (0 is taken with kLoad: an ideal voltage
// source), with kLoad a load resistance not finite and above 0; an
// element value not finite and above 0, or a Q not above 0 (NaN included;
// infinity is lossless), a loss_w not finite and at least 0, a parasitic
// not finite and at least 0 or one of the other kind's; an arm that
// refers to an element outside the list, a series or parallel arm without
// parts, arms nested deeper than kMaxArmDepth; an element used by no arm or by more than one.
void check_network(const Network& net);

// Arms nest at most this deep: the four-element arms need three levels, and
// the bound keeps the recursive walks of a crafted network off the stack's
// limit.
inline constexpr int kMaxArmDepth = 16;

// kOpen when the last branch is a shunt arm (or there is none), kShort when
// it is a series arm: the far end of the singly terminated ladder.
FarEnd natural_far_end(const Network& net);

// Appends an element (its nodes unset) and returns its index.
std::size_t add_element(Network& net, std::string name, ElementKind kind,
                        double value);

// The alternating ladder of values[0..n-1], first a shunt capacitor when
// shunt_first, else a series inductor; element k (from 1) is named "C<k>" or
// "L<k>". Source and load 1 ohm, far end kLoad; nodes assigned.
Network alternating_ladder(const std::vector<double>& values,
                           bool shunt_first);

// Every inductor gets the quality factor q_inductor and every capacitor
// q_capacitor (infinity: lossless), constant (loss_w 0) or with its loss
// fixed at the angular frequency loss_w (see Element).
void set_quality(Network& net, double q_inductor, double q_capacitor,
                 double loss_w = 0);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_NETWORK_H_
