// The delay equalizer after a ladder as the circuit files hold it: its
// all-pass sections in turn between the ladder's output and the load, each
// the bridged T of its lattice (transient/allpass_section.h), which a board
// carries between equal terminations.
//
// The names, apart from the ladder's: section k ("E<k>") has
//   LE<k>A  the line coil from its input to its middle node,
//   LE<k>B  the line coil from its middle node to its output,
//   KE<k>   their coupling (sections of Q below 1 only),
//   CE<k>A  the bridge capacitor from its input to its output,
//   LE<k>C  the shunt arm's coil (sections of Q above 1 only), in series
//           with
//   CE<k>B  the shunt arm's capacitor, to ground.
// The nodes: the sections meet at e1, e2, ..., the last one's output is
// the caller's; section k's middle node is e<k>m and its shunt arm's inner
// node e<k>s.
#ifndef ZLADDER_EXPORT_EQUALIZER_CIRCUIT_H_
#define ZLADDER_EXPORT_EQUALIZER_CIRCUIT_H_

#include <string>
#include <vector>

namespace zl {

struct BridgedTValues {
  double coil_h = 0, coupling = 0, bridge_f = 0, shunt_h = 0, shunt_f = 0;
};

struct EqualizerCircuit {
  std::vector<BridgedTValues> sections;  // from the ladder's side
  double ohms = 0;                        // the terminations between which each is all-pass
  bool empty() const { return sections.empty(); }
};

// A part of the equalizer: a coil or capacitor between nodes a and b, or a
// coupling (kind 'K') of the coils named a and b.
struct EqualizerPart {
  char kind = 'L';  // 'L', 'C' or 'K'
  std::string name, a, b;
  double value = 0;  // henries, farads, or the coupling factor
  int section = 0;   // 1, 2, ...
};

// The parts of every section, from `in` to `out`. Bad input: a value not
// finite and above 0 (a shunt coil or coupling may be 0: none), a coupling
// not below 1, more than kMaxEqualizerCircuitSections sections.
inline constexpr std::size_t kMaxEqualizerCircuitSections = 64;
std::vector<EqualizerPart> equalizer_parts(const EqualizerCircuit& e, const std::string& in,
                                           const std::string& out);

}  // namespace zl

#endif  // ZLADDER_EXPORT_EQUALIZER_CIRCUIT_H_
