/*
 * Flattens a chain of bridged T sections into one list of coils, couplings and capacitors that
 * connect through shared node names. Limits on the whole circuit are tested first, then each
 * section's values just before its parts are added. Parts come out section by section, from the
 * input side to the output.
 */
#include "export/equalizer_circuit.h"

#include <cmath>

#include "common/failure.h"

namespace zl {

namespace {

bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::vector<EqualizerPart> equalizer_parts(const EqualizerCircuit& e, const std::string& in,
                                           const std::string& out) {
  if (e.sections.size() > kMaxEqualizerCircuitSections) {
    raise_bad_input("an equalizer circuit of more than " +
                    std::to_string(kMaxEqualizerCircuitSections) + " sections is not drawn");
  }
  // An empty circuit passes whatever its ohms, so a default-made one gives an empty list.
  if (!e.empty() && !positive(e.ohms)) {
    raise_bad_input("an equalizer circuit needs a termination finite and above 0 ohm");
  }
  std::vector<EqualizerPart> parts;
  for (std::size_t i = 0; i < e.sections.size(); ++i) {
    const BridgedTValues& v = e.sections[i];
    const int k = static_cast<int>(i + 1);
    const std::string n = std::to_string(k);
    if (!positive(v.coil_h) || !positive(v.bridge_f) || !positive(v.shunt_f) ||
        !(std::isfinite(v.shunt_h) && v.shunt_h >= 0) ||
        !(std::isfinite(v.coupling) && v.coupling >= 0 && v.coupling < 1)) {
      raise_bad_input("equalizer section E" + n +
                      ": its values must be finite and above 0, its coupling below 1");
    }
    // Three sections run from in to e1, e1 to e2 and e2 to out; a single one runs straight from in
    // to out.
    const std::string a = i == 0 ? in : "e" + std::to_string(k - 1);
    const std::string b = i + 1 == e.sections.size() ? out : "e" + n;
    const std::string m = "e" + n + "m";
    parts.push_back({'L', "LE" + n + "A", a, m, v.coil_h, k});
    parts.push_back({'L', "LE" + n + "B", m, b, v.coil_h, k});
    if (v.coupling > 0) parts.push_back({'K', "KE" + n, "LE" + n + "A", "LE" + n + "B", v.coupling, k});
    parts.push_back({'C', "CE" + n + "A", a, b, v.bridge_f, k});
    // With shunt_h at 0 the capacitor hangs directly on the middle node and no inner node is
    // named.
    if (v.shunt_h > 0) {
      const std::string s = "e" + n + "s";
      parts.push_back({'L', "LE" + n + "C", m, s, v.shunt_h, k});
      parts.push_back({'C', "CE" + n + "B", s, "0", v.shunt_f, k});
    } else {
      parts.push_back({'C', "CE" + n + "B", m, "0", v.shunt_f, k});
    }
  }
  return parts;
}

}  // namespace zl
