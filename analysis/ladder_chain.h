// The chain of a ladder at one angular frequency: the voltage and current at
// the source end that drive a fixed output, with their derivatives in w.
//
// Every arm is held as a fraction N/D of its impedance (its admittance is
// D/N), so that an open (D = 0) or short (N = 0) arm, a capacitor at w = 0
// or a lossless tank at resonance, needs no division. The chain runs from
// the far end, where the output quantity is 1 (V = 1, I = 1/RL into a load;
// V = 1, I = 0 open; V = 0, I = 1 short), back to the source: a series arm
// maps (V, I) to (D*V + N*I, D*I), a shunt arm to (N*V, D*V + N*I). The true
// voltage and current are the chain's divided by sigma, the product of the
// factors (D of every series arm, N of every shunt arm); a factor that is
// exactly 0 blocks the path, and the loss is +infinity. The derivatives in w
// follow by the product rule, each element's impedance and its derivative
// being given by analysis/element_model.h (its loss and its parasitics), so
// that the group delay is exact, not a difference.
// Magnitudes are kept in range by powers of two, counted apart.
#ifndef ZLADDER_ANALYSIS_LADDER_CHAIN_H_
#define ZLADDER_ANALYSIS_LADDER_CHAIN_H_

#include <complex>
#include <cstddef>
#include <vector>

#include "analysis/network.h"

namespace zl {

// A network compiled for evaluation at many frequencies: its arms as a
// postfix program over element indices. Built only from a network that
// passes check_network (else bad input); element values are supplied at
// evaluation, so that one compiled ladder serves every Monte-Carlo trial.
class LadderChain {
 public:
  explicit LadderChain(const Network& net);

  enum class Op { kInductor, kCapacitor, kSeries, kParallel, kSeriesArm,
                  kShuntArm };
  struct Step {
    Op op;
    std::size_t index;  // element (kInductor, kCapacitor) or part count
  };

  const std::vector<Step>& steps() const { return steps_; }
  std::size_t element_count() const { return element_count_; }
  std::size_t max_stack() const { return max_stack_; }
  double source_ohms() const { return source_ohms_; }
  FarEnd far_end() const { return far_end_; }
  double load_ohms() const { return load_ohms_; }

 private:
  std::vector<Step> steps_;
  std::size_t element_count_ = 0;
  std::size_t max_stack_ = 0;
  double source_ohms_ = 1;
  FarEnd far_end_ = FarEnd::kLoad;
  double load_ohms_ = 1;
};

// The source end of the chain at one frequency, scaled: the true values are
// these times 2^exponent / sigma.
template <class R>
struct ChainEnd {
  std::complex<R> v, i;      // V and I at the input node, scaled
  std::complex<R> v_d, i_d;  // their derivatives in w, scaled alike
  R sigma_norm = 1;          // |sigma|^2 / 2^sigma_exponent
  int sigma_exponent = 0;
  int exponent = 0;          // of (v, i, v_d, i_d)
  bool blocked = false;      // some factor of sigma is exactly 0
  // The sum over the factors of Im(f'/f), f != 0: d arg(sigma) / dw.
  R sigma_phase_d = 0;
};

// Element values, reciprocal quality factors and parasitics, by element
// index. A tolerance run draws `value` alone: the parasitics are the parts'
// own, not their tolerance's.
struct ElementValues {
  std::vector<double> value;
  std::vector<double> inverse_q;  // 0: lossless
  std::vector<double> loss_w;     // Element::loss_w: 0 for a constant Q
  // Element::parallel_c, series_l, series_r.
  std::vector<double> parallel_c, series_l, series_r;
  static ElementValues of(const Network& net);
};

// Evaluates the chain at w >= 0 (finite; else bad input). values must hold
// element_count() entries (else bad input). with_derivative false, for the
// loss alone at a fraction of the cost, leaves v_d, i_d and sigma_phase_d
// at 0, unless an arm meets 0/0 there and the whole chain is evaluated
// again with them for its limit.
template <class R>
ChainEnd<R> evaluate_chain(const LadderChain& chain,
                           const ElementValues& values, R w,
                           bool with_derivative);

extern template ChainEnd<double> evaluate_chain(const LadderChain&,
                                                const ElementValues&, double,
                                                bool);
extern template ChainEnd<long double> evaluate_chain(const LadderChain&,
                                                     const ElementValues&,
                                                     long double, bool);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_LADDER_CHAIN_H_
