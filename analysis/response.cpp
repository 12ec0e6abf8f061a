#include "analysis/response.h"

#include <cmath>
#include <limits>

namespace zl {
namespace {

template <class R>
R db_of_power(R power) {
  return R(10) * std::log10(power);
}

// 10*log10 of |true source voltage|^2, the output quantity being 1.
template <class R>
R source_power_db(const LadderChain& chain, const ChainEnd<R>& end) {
  const std::complex<R> vs = end.v + R(chain.source_ohms()) * end.i;
  const R log2 = R(2 * end.exponent - end.sigma_exponent);
  // Both norms lie within 2^-600..2^600 (the chain keeps them there), so
  // their ratio needs no exponent of its own.
  return db_of_power(std::norm(vs) / end.sigma_norm) + log2 * db_of_power(R(2));
}

// The resistance that the return loss is taken against: the source's, or
// for an ideal voltage source (0 ohm) the load's, the ladder's impedance
// level then (a 0-ohm reference would reflect everything).
template <class R>
R reference_ohms(const LadderChain& chain) {
  return chain.source_ohms() > 0 ? R(chain.source_ohms())
                                 : R(chain.load_ohms());
}

template <class R>
R return_loss_of(const LadderChain& chain, const ChainEnd<R>& end) {
  const R rs = reference_ohms<R>(chain);
  const R forward = std::norm(end.v + rs * end.i);
  const R reflected = std::norm(end.v - rs * end.i);
  // A path blocked at two places (an open series arm before a shorted shunt
  // one, as a band-stop ladder has at its centre) leaves v = i = 0 at the
  // input: no power passes, and the exactly open or shorted arms are
  // lossless, so all of it is reflected, 0 dB (not the perfect match that
  // reflected = 0 alone would mean).
  if (end.blocked && forward == 0 && reflected == 0) return R(0);
  if (reflected == 0) return std::numeric_limits<R>::infinity();
  return db_of_power(forward / reflected);
}

template <class R>
R group_delay_of(const LadderChain& chain, const ChainEnd<R>& end) {
  const R rs = R(chain.source_ohms());
  const std::complex<R> vs = end.v + rs * end.i;
  const std::complex<R> vs_d = end.v_d + rs * end.i_d;
  const R norm = std::norm(vs);
  if (norm == 0) return 0;
  return std::imag(vs_d * std::conj(vs)) / norm - end.sigma_phase_d;
}

template <class R>
Response<R> response_in(const Network& net, R w) {
  const LadderChain chain(net);
  return response_of(chain,
                     evaluate_chain(chain, ElementValues::of(net), w, true), w);
}

template <class R>
R loss_in(const Network& net, R w) {
  const LadderChain chain(net);
  return loss_of(chain, evaluate_chain(chain, ElementValues::of(net), w, false));
}

}  // namespace

template <class R>
R loss_of(const LadderChain& chain, const ChainEnd<R>& end) {
  if (end.blocked) return std::numeric_limits<R>::infinity();
  const R vs_db = source_power_db(chain, end);
  const R rs = R(chain.source_ohms());
  switch (chain.far_end()) {
    case FarEnd::kLoad:
      // An ideal voltage source has no available power: |Vs|/|V2|, V2 = 1.
      if (rs == 0) return vs_db;
      // Pmax/PL = (|Vs|^2/(4 Rs)) / (|V2|^2/RL), V2 = 1.
      return vs_db + db_of_power(R(chain.load_ohms()) / (R(4) * rs));
    case FarEnd::kOpen:
      return vs_db;
    case FarEnd::kShort:
      // |Vs/Rs| / |I2|, I2 = 1.
      return vs_db - db_of_power(rs * rs);
  }
  return vs_db;
}

template <class R>
Response<R> response_of(const LadderChain& chain, const ChainEnd<R>& end, R w) {
  Response<R> r;
  r.w = w;
  r.loss_db = loss_of(chain, end);
  r.return_loss_db = return_loss_of(chain, end);
  r.group_delay = group_delay_of(chain, end);
  return r;
}

template double loss_of(const LadderChain&, const ChainEnd<double>&);
template long double loss_of(const LadderChain&, const ChainEnd<long double>&);
template Response<double> response_of(const LadderChain&,
                                      const ChainEnd<double>&, double);
template Response<long double> response_of(const LadderChain&,
                                           const ChainEnd<long double>&,
                                           long double);

double insertion_loss_db(const Network& net, double w) { return loss_in(net, w); }
long double insertion_loss_db(const Network& net, long double w) {
  return loss_in(net, w);
}
double return_loss_db(const Network& net, double w) {
  return response_in(net, w).return_loss_db;
}
long double return_loss_db(const Network& net, long double w) {
  return response_in(net, w).return_loss_db;
}
double group_delay(const Network& net, double w) {
  return response_in(net, w).group_delay;
}
long double group_delay(const Network& net, long double w) {
  return response_in(net, w).group_delay;
}
Response<double> response_at(const Network& net, double w) {
  return response_in(net, w);
}
Response<long double> response_at(const Network& net, long double w) {
  return response_in(net, w);
}

std::vector<Response<double>> sweep(const Network& net,
                                    const std::vector<double>& w) {
  const LadderChain chain(net);
  const ElementValues values = ElementValues::of(net);
  std::vector<Response<double>> out;
  out.reserve(w.size());
  for (double x : w) {
    out.push_back(response_of(chain, evaluate_chain(chain, values, x, true), x));
  }
  return out;
}

}  // namespace zl
