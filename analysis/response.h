// Responses of a ladder at one angular frequency, and over a list of them.
//
// Insertion loss as network.h's FarEnd defines it (transducer loss into a
// load; against the source straight at the open or short end of a singly
// terminated ladder; the voltage ratio into the load from an ideal voltage
// source). Return loss at the input -20*log10|rho|, rho =
// (Zin - Rs)/(Zin + Rs), with an ideal voltage source taken against the
// load resistance RL in place of Rs. Group delay -d(arg H)/dw of the transfer function
// (output voltage, or current into a short, over the source voltage), in
// seconds when w is in rad/s, from the analytic derivative of the chain.
//
// Where an arm is exactly open or short in the path (a lossless tank at its
// resonance, a series capacitor at w = 0), the loss is +infinity; the group
// delay there is the limit of its value on either side (the jump of the
// phase by pi at the notch is left out), and the return loss is that of the
// blocked ladder. No result is NaN for a network that passes check_network
// and a finite w >= 0; anything else is bad input.
//
// Every function has a double and a long double form; both compute in the
// complex type of their argument.
#ifndef ZLADDER_ANALYSIS_RESPONSE_H_
#define ZLADDER_ANALYSIS_RESPONSE_H_

#include <vector>

#include "analysis/ladder_chain.h"
#include "analysis/network.h"

namespace zl {

template <class R>
struct Response {
  R w = 0;
  R loss_db = 0;         // insertion loss; +infinity at a blocked path
  R return_loss_db = 0;  // +infinity at a perfect match
  R group_delay = 0;     // 1/(unit of w)
};

// From an evaluated chain end (with its derivative for the group delay).
template <class R>
Response<R> response_of(const LadderChain& chain, const ChainEnd<R>& end, R w);

// The insertion loss alone from a chain end (no derivative needed).
template <class R>
R loss_of(const LadderChain& chain, const ChainEnd<R>& end);

double insertion_loss_db(const Network& net, double w);
long double insertion_loss_db(const Network& net, long double w);
double return_loss_db(const Network& net, double w);
long double return_loss_db(const Network& net, long double w);
double group_delay(const Network& net, double w);
long double group_delay(const Network& net, long double w);

Response<double> response_at(const Network& net, double w);
Response<long double> response_at(const Network& net, long double w);

// The responses at every frequency of the list, in its order.
std::vector<Response<double>> sweep(const Network& net,
                                    const std::vector<double>& w);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_RESPONSE_H_
