#include "analysis/ladder_chain.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "analysis/element_model.h"
#include "common/failure.h"

namespace zl {
namespace {

using Step = LadderChain::Step;
using Op = LadderChain::Op;

// Appends the postfix program of the arm; returns the stack depth it needs.
std::size_t compile_arm(const Arm& arm, const Network& net,
                        std::vector<Step>& steps) {
  if (arm.form == Arm::Form::kElement) {
    const bool inductor =
        net.elements[arm.element].kind == ElementKind::kInductor;
    steps.push_back({inductor ? Op::kInductor : Op::kCapacitor, arm.element});
    return 1;
  }
  std::size_t depth = 0;
  for (std::size_t k = 0; k < arm.parts.size(); ++k) {
    // The parts before this one wait on the stack while it is evaluated.
    depth = std::max(depth, k + compile_arm(arm.parts[k], net, steps));
  }
  steps.push_back({arm.form == Arm::Form::kSeries ? Op::kSeries : Op::kParallel,
                   arm.parts.size()});
  return depth;
}

// An arm's impedance N/D (admittance D/N) and the derivatives in w.
template <class R>
struct Fraction {
  std::complex<R> n, d, n_d, d_d;
};

template <class R>
R magnitude(const std::complex<R>& z) {
  return std::max(std::fabs(z.real()), std::fabs(z.imag()));
}

// Beyond these magnitudes a value is rescaled by a power of two: far from
// the limits of double, so that the products of one more step cannot reach
// them.
constexpr double kBig = 0x1.0p+300;
constexpr double kSmall = 0x1.0p-300;

// Scales every value by the same power of two when the largest is out of
// [kSmall, kBig]; returns the exponent taken out (0 if none).
template <class R, std::size_t K>
int rescale(std::complex<R>* const (&values)[K]) {
  R m = 0;
  for (std::complex<R>* v : values) m = std::max(m, magnitude(*v));
  if (m == 0 || (m <= R(kBig) && m >= R(kSmall))) return 0;
  int e = 0;
  std::frexp(m, &e);
  for (std::complex<R>* v : values) {
    *v = std::complex<R>(std::ldexp(v->real(), -e), std::ldexp(v->imag(), -e));
  }
  return e;
}

template <class R>
void rescale_fraction(Fraction<R>& f) {
  std::complex<R>* const values[] = {&f.n, &f.d, &f.n_d, &f.d_d};
  rescale(values);  // a fraction does not change with a common factor
}

// The series combination: Z = Z1 + Z2. The parallel one is its dual with
// N and D exchanged. A result 0/0 (like elements combined at w = 0, or two
// arms open or short at the same frequency) is replaced by its limit, the
// fraction of the derivatives (one division by the common factor), and, if
// that is 0/0 too, taken as open.
template <class R>
Fraction<R> series_of(const Fraction<R>& a, const Fraction<R>& b) {
  Fraction<R> r;
  r.n = a.n * b.d + b.n * a.d;
  r.d = a.d * b.d;
  r.n_d = a.n_d * b.d + a.n * b.d_d + b.n_d * a.d + b.n * a.d_d;
  r.d_d = a.d_d * b.d + a.d * b.d_d;
  if (r.n == std::complex<R>(0) && r.d == std::complex<R>(0)) {
    r.n = r.n_d;
    r.d = r.d_d;
    r.n_d = r.d_d = 0;
    if (r.n == std::complex<R>(0) && r.d == std::complex<R>(0)) r.n = 1;
  }
  rescale_fraction(r);
  return r;
}

template <class R>
Fraction<R> dual(const Fraction<R>& f) {
  return {f.d, f.n, f.d_d, f.n_d};
}

template <class R>
Fraction<R> parallel_of(const Fraction<R>& a, const Fraction<R>& b) {
  return dual(series_of(dual(a), dual(b)));
}

// Below this |f|^2 the product with sigma_norm (at least kSmall) could
// leave the normal range of a double, or |f|^2 itself underflow to 0: f is
// then scaled by a power of two first, counted in sigma_exponent.
constexpr double kTinyNorm = 0x1.0p-700;

// Takes the factor f into sigma; false (and the path blocked) when f is
// exactly 0. `scale` receives the exponent taken out of f (0 but for a tiny
// f, so that the usual factors take the same steps as without it).
template <class R>
bool take_factor(ChainEnd<R>& end, const std::complex<R>& f, int& scale) {
  scale = 0;
  if (f == std::complex<R>(0)) {
    end.blocked = true;
    return false;
  }
  R norm = std::norm(f);
  if (!(norm >= R(kTinyNorm))) {
    std::frexp(magnitude(f), &scale);
    norm = std::norm(std::complex<R>(std::ldexp(f.real(), -scale),
                                     std::ldexp(f.imag(), -scale)));
    end.sigma_exponent += 2 * scale;
  }
  end.sigma_norm *= norm;
  if (!(end.sigma_norm <= R(kBig) && end.sigma_norm >= R(kSmall))) {
    int e = 0;
    end.sigma_norm = std::frexp(end.sigma_norm, &e);
    end.sigma_exponent += e;
  }
  return true;
}

template <class R>
bool take_factor(ChainEnd<R>& end, const std::complex<R>& f) {
  int scale = 0;
  return take_factor(end, f, scale);
}

// The factor f with its derivative f_d: its share of d arg(sigma) / dw too,
// Im(f_d conj(f)) / |f|^2, from f scaled as above when it is tiny.
template <class R>
void take_factor(ChainEnd<R>& end, const std::complex<R>& f,
                 const std::complex<R>& f_d) {
  int scale = 0;
  if (!take_factor(end, f, scale)) return;
  if (scale == 0) {
    end.sigma_phase_d += std::imag(f_d * std::conj(f)) / std::norm(f);
    return;
  }
  const std::complex<R> fs(std::ldexp(f.real(), -scale),
                           std::ldexp(f.imag(), -scale));
  end.sigma_phase_d +=
      std::ldexp(std::imag(f_d * std::conj(fs)) / std::norm(fs), -scale);
}

template <class R>
void apply_series_arm(ChainEnd<R>& s, const Fraction<R>& f) {
  const std::complex<R> v_d = f.d_d * s.v + f.d * s.v_d + f.n_d * s.i + f.n * s.i_d;
  s.i_d = f.d_d * s.i + f.d * s.i_d;
  s.v_d = v_d;
  s.v = f.d * s.v + f.n * s.i;
  s.i = f.d * s.i;
  take_factor(s, f.d, f.d_d);
}

template <class R>
void apply_shunt_arm(ChainEnd<R>& s, const Fraction<R>& f) {
  const std::complex<R> i_d = f.d_d * s.v + f.d * s.v_d + f.n_d * s.i + f.n * s.i_d;
  s.v_d = f.n_d * s.v + f.n * s.v_d;
  s.i_d = i_d;
  s.i = f.d * s.v + f.n * s.i;
  s.v = f.n * s.v;
  take_factor(s, f.n, f.n_d);
}

template <class R>
void rescale_state(ChainEnd<R>& s) {
  std::complex<R>* const values[] = {&s.v, &s.i, &s.v_d, &s.i_d};
  s.exponent += rescale(values);
}

}  // namespace

LadderChain::LadderChain(const Network& net) {
  check_network(net);
  element_count_ = net.elements.size();
  source_ohms_ = net.source_ohms;
  far_end_ = net.far_end;
  load_ohms_ = net.load_ohms;
  for (auto b = net.branches.rbegin(); b != net.branches.rend(); ++b) {
    max_stack_ = std::max(max_stack_, compile_arm(b->arm, net, steps_));
    steps_.push_back({b->place == Place::kSeries ? Op::kSeriesArm : Op::kShuntArm, 0});
  }
}

ElementValues ElementValues::of(const Network& net) {
  ElementValues v;
  for (const Element& e : net.elements) {
    v.value.push_back(e.value);
    v.inverse_q.push_back(1 / e.q);
    v.loss_w.push_back(e.loss_w);
    v.parallel_c.push_back(e.parallel_c);
    v.series_l.push_back(e.series_l);
    v.series_r.push_back(e.series_r);
  }
  return v;
}

namespace {

ElementModel model_of(const ElementValues& values, std::size_t k, bool inductor) {
  ElementModel m;
  m.inductor = inductor;
  m.value = values.value[k];
  m.inverse_q = values.inverse_q[k];
  m.loss_w = values.loss_w[k];
  m.parallel_c = values.parallel_c[k];
  m.series_l = values.series_l[k];
  m.series_r = values.series_r[k];
  return m;
}

// The state at the far end, where the output quantity is 1.
template <class R>
ChainEnd<R> far_end_state(const LadderChain& chain) {
  ChainEnd<R> s;
  switch (chain.far_end()) {
    case FarEnd::kLoad:
      s.v = 1;
      s.i = R(1) / R(chain.load_ohms());
      break;
    case FarEnd::kOpen:
      s.v = 1;
      break;
    case FarEnd::kShort:
      s.i = 1;
      break;
  }
  return s;
}

// Arms wait on a stack of the compiled depth, on the frame when it is small
// (the arms of the usual ladders need 1 to 3 places); the program was
// checked when compiled, so no step pops more than it pushed.
template <class T>
class ArmStack {
 public:
  explicit ArmStack(std::size_t depth) {
    if (depth > kLocal) {
      heap_.resize(depth);
      data_ = heap_.data();
    }
  }
  ArmStack(const ArmStack&) = delete;
  ArmStack& operator=(const ArmStack&) = delete;
  T* data() { return data_; }

 private:
  static constexpr std::size_t kLocal = 8;
  T local_[kLocal];
  std::vector<T> heap_;
  T* data_ = local_;
};

// The chain evaluated from the far end, with the derivatives.
template <class R>
ChainEnd<R> run_chain(const LadderChain& chain, const ElementValues& values,
                      R w) {
  ChainEnd<R> s = far_end_state<R>(chain);
  ArmStack<Fraction<R>> arms(chain.max_stack());
  Fraction<R>* const stack = arms.data();
  std::size_t top = 0;
  for (const Step& step : chain.steps()) {
    switch (step.op) {
      case Op::kInductor:
      case Op::kCapacitor: {
        const ElementImpedance<R> z =
            element_impedance(model_of(values, step.index, step.op == Op::kInductor), w);
        stack[top++] = Fraction<R>{z.n, z.d, z.n_d, z.d_d};
        break;
      }
      case Op::kSeries:
      case Op::kParallel: {
        const std::size_t first = top - step.index;
        for (std::size_t k = first + 1; k < top; ++k) {
          stack[first] = step.op == Op::kSeries
                             ? series_of(stack[first], stack[k])
                             : parallel_of(stack[first], stack[k]);
        }
        top = first + 1;
        break;
      }
      case Op::kSeriesArm:
        apply_series_arm(s, stack[--top]);
        rescale_state(s);
        break;
      case Op::kShuntArm:
        apply_shunt_arm(s, stack[--top]);
        rescale_state(s);
        break;
    }
  }
  return s;
}

// The loss alone: run_chain without the derivatives, in data or arithmetic.
// An arm is N/D only, and V, I and sigma are formed by the operations of
// run_chain in the same order; they differ from its only by the powers of
// two that its rescales, which weigh the derivatives too, take out. A
// combination 0/0 needs the derivatives for its limit: it raises
// NeedsSlopes.
struct NeedsSlopes {};

// A value that is purely real or purely imaginary: r, or j*r. Every N and D
// of a lossless ladder's arms is one (of opposite kinds), so that a product
// of two takes one real product where complex ones take four, and one with
// a complex value two. The parts that complex arithmetic would add are
// products with an exact 0, so both give the same values (a 0 may differ in
// sign). Every sum is of like kinds: an element's N and D are of opposite
// kinds, and the series and parallel combinations keep them so (both terms
// of N*D' + N'*D are of the kind of N*D'), so a sum never needs both parts.
template <class R>
struct Pure {
  R r = 0;
  bool imag = false;
};

template <class R>
Pure<R> operator*(const Pure<R>& a, const Pure<R>& b) {
  const R p = a.r * b.r;
  return {a.imag && b.imag ? -p : p, a.imag != b.imag};
}

// Of like kinds only (see above).
template <class R>
Pure<R> operator+(const Pure<R>& a, const Pure<R>& b) {
  return {a.r + b.r, a.imag};
}

template <class R>
std::complex<R> operator*(const Pure<R>& a, const std::complex<R>& z) {
  return a.imag ? std::complex<R>(-(a.r * z.imag()), a.r * z.real())
                : std::complex<R>(a.r * z.real(), a.r * z.imag());
}

template <class R>
bool is_zero(const Pure<R>& a) { return a.r == 0; }
template <class R>
bool is_zero(const std::complex<R>& z) { return z == std::complex<R>(0); }

template <class R>
R magnitude(const Pure<R>& a) { return std::fabs(a.r); }

template <class R>
void scale_down(Pure<R>& a, int e) { a.r = std::ldexp(a.r, -e); }
template <class R>
void scale_down(std::complex<R>& z, int e) {
  z = std::complex<R>(std::ldexp(z.real(), -e), std::ldexp(z.imag(), -e));
}

template <class R>
std::complex<R> as_complex(const Pure<R>& a) {
  return a.imag ? std::complex<R>(0, a.r) : std::complex<R>(a.r, 0);
}
template <class R>
const std::complex<R>& as_complex(const std::complex<R>& z) { return z; }

// The arm's N/D in values of type V: std::complex<R>, or Pure<R> for a
// lossless ladder.
template <class V>
struct Ratio {
  V n, d;
};

// Rescales a and b together as rescale does; returns the exponent taken out.
template <class V>
int rescale_pair(V& a, V& b) {
  const auto m = std::max(magnitude(a), magnitude(b));
  using R = decltype(m);
  if (m == 0 || (m <= R(kBig) && m >= R(kSmall))) return 0;
  int e = 0;
  std::frexp(m, &e);
  scale_down(a, e);
  scale_down(b, e);
  return e;
}

// Z = Z1 + Z2 (sum true) or 1/Z = 1/Z1 + 1/Z2, into a.
template <class V>
void combine(Ratio<V>& a, const Ratio<V>& b, bool sum) {
  V n, d;
  if (sum) {
    n = a.n * b.d + b.n * a.d;
    d = a.d * b.d;
  } else {
    // The series form of the duals, read back dual.
    d = a.d * b.n + b.d * a.n;
    n = a.n * b.n;
  }
  if (is_zero(n) && is_zero(d)) throw NeedsSlopes{};
  rescale_pair(n, d);
  a = {n, d};
}

// The element's N/D for a lossless element (inverse_q = 0 and no series
// resistance), as Pure values: the bare immittance j*w*X, and with its parasitics the
// inductor's jwL / (1 - w^2 Cp L) or the capacitor's (1 - w^2 Ls C) / jwC,
// each a real over an imaginary value (element_model.h with the real parts
// 0).
template <class R>
Ratio<Pure<R>> pure_element_ratio(bool inductor, R w, R value, R parasitic) {
  const Pure<R> wx{w * value, true};
  const Pure<R> resonance{parasitic == 0 ? R(1) : R(1) - w * w * parasitic * value, false};
  return inductor ? Ratio<Pure<R>>{wx, resonance} : Ratio<Pure<R>>{resonance, wx};
}

template <class V, class R>
ChainEnd<R> run_loss_chain(const LadderChain& chain,
                           const ElementValues& values, R w) {
  ChainEnd<R> s = far_end_state<R>(chain);
  ArmStack<Ratio<V>> arms(chain.max_stack());
  Ratio<V>* const stack = arms.data();
  std::size_t top = 0;
  for (const Step& step : chain.steps()) {
    switch (step.op) {
      case Op::kInductor:
      case Op::kCapacitor: {
        const bool inductor = step.op == Op::kInductor;
        const R value = R(values.value[step.index]);
        if constexpr (std::is_same_v<V, Pure<R>>) {
          const double parasitic =
              inductor ? values.parallel_c[step.index] : values.series_l[step.index];
          stack[top++] = pure_element_ratio(inductor, w, value, R(parasitic));
        } else {
          const ElementImpedance<R> z = element_impedance(model_of(values, step.index, inductor), w);
          stack[top++] = Ratio<std::complex<R>>{z.n, z.d};
        }
        break;
      }
      case Op::kSeries:
      case Op::kParallel: {
        const std::size_t first = top - step.index;
        for (std::size_t k = first + 1; k < top; ++k) {
          combine(stack[first], stack[k], step.op == Op::kSeries);
        }
        top = first + 1;
        break;
      }
      case Op::kSeriesArm: {
        const Ratio<V>& f = stack[--top];
        s.v = f.d * s.v + f.n * s.i;
        s.i = f.d * s.i;
        take_factor(s, as_complex(f.d));
        s.exponent += rescale_pair(s.v, s.i);
        break;
      }
      case Op::kShuntArm: {
        const Ratio<V>& f = stack[--top];
        s.i = f.d * s.v + f.n * s.i;
        s.v = f.n * s.v;
        take_factor(s, as_complex(f.n));
        s.exponent += rescale_pair(s.v, s.i);
        break;
      }
    }
  }
  return s;
}

bool lossless(const ElementValues& values) {
  const auto zero = [](double x) { return x == 0; };
  return std::all_of(values.inverse_q.begin(), values.inverse_q.end(), zero) &&
         std::all_of(values.series_r.begin(), values.series_r.end(), zero);
}

}  // namespace

template <class R>
ChainEnd<R> evaluate_chain(const LadderChain& chain, const ElementValues& values,
                           R w, bool with_derivative) {
  if (!(std::isfinite(w) && w >= 0)) {
    raise_bad_input("Angular frequency not finite and at least 0");
  }
  if (values.value.size() != chain.element_count() ||
      values.inverse_q.size() != chain.element_count() ||
      values.loss_w.size() != chain.element_count() ||
      values.parallel_c.size() != chain.element_count() ||
      values.series_l.size() != chain.element_count() ||
      values.series_r.size() != chain.element_count()) {
    raise_bad_input("Element values do not match the ladder's " +
                    std::to_string(chain.element_count()) + " elements");
  }
  if (!with_derivative) {
    try {
      if (lossless(values)) return run_loss_chain<Pure<R>>(chain, values, w);
      return run_loss_chain<std::complex<R>>(chain, values, w);
    } catch (const NeedsSlopes&) {
      // A limit 0/0 inside an arm: the derivatives give it.
    }
  }
  return run_chain(chain, values, w);
}

template ChainEnd<double> evaluate_chain(const LadderChain&,
                                         const ElementValues&, double, bool);
template ChainEnd<long double> evaluate_chain(const LadderChain&,
                                              const ElementValues&,
                                              long double, bool);

}  // namespace zl
