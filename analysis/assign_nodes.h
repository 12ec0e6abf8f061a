// Node names of a ladder, from its branch structure.
//
// "0" is ground. The line nodes run from the source end: "in" (after the
// source resistor), then "n1", "n2", ... between the series arms, and "out"
// (before the load) last; a ladder without a series arm has one line node,
// "in", which is also its output. Inside an arm, the nodes between the parts
// of a series combination are "b<k>_<j>": k the branch (from 1), j counting
// from 1 within that branch. Every name is letters, digits and underscores,
// and no two nodes share one.
#ifndef ZLADDER_ANALYSIS_ASSIGN_NODES_H_
#define ZLADDER_ANALYSIS_ASSIGN_NODES_H_

#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

// Sets from/to of every element of a network that passes check_network
// (else bad input): a shunt arm runs from its line node to "0", a series arm
// from the line node before it to the one after it; the parts of a series
// combination follow each other in their order.
void assign_nodes(Network& net);

// The line nodes in order: "in", "n1", ..., "out" (or "in" alone); front()
// is the input, back() the output.
std::vector<std::string> line_nodes(const Network& net);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_ASSIGN_NODES_H_
