// A list of parts in stock or on offer: the text of a parts file, one part a
// line after the header
//
//   kind,value,tolerance_pct,q,q_at,srf,esr,esl
//
// kind L or C; the value with its unit (22nH, 4.7pF: prefix p, n, u or µ, m
// or none, then H or F); the tolerance in percent, above 0 and at most 50;
// the Q, above 0, and where its loss is fixed (q_at, a frequency such as
// 100MHz; bare numbers are hertz; only with a Q); an inductor's
// self-resonance srf (a frequency); a capacitor's series resistance esr (in
// ohms, at least 0) and inductance esl (with its unit H). Fields that do
// not apply to the part's kind, or are not known, are left empty. Blank
// lines and lines that start with '#' are skipped; a line may end in CR LF.
#ifndef ZLADDER_ANALYSIS_PARTS_LIST_H_
#define ZLADDER_ANALYSIS_PARTS_LIST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/network.h"

namespace zl {

struct StockPart {
  ElementKind kind = ElementKind::kCapacitor;
  double value = 0;  // henries or farads
  std::optional<double> tolerance_percent, q, q_at_hz, srf_hz, esr_ohms, esl_h;
  std::size_t line = 0;  // in the file, from 1
};

// The header line as it must read.
inline constexpr const char* kPartsHeader = "kind,value,tolerance_pct,q,q_at,srf,esr,esl";

// At most this many parts: far more than any stock list, and few enough
// that their candidate lists stay quick to build.
inline constexpr std::size_t kMaxStockParts = 100000;

// The parts of `text`, in file order. Refused (bad input, one line naming
// `key`'s quantity and the line number): no header or another header first,
// a line of more than eight fields, an unknown kind, a value without its
// kind's unit or not above 0, a field that is not a number of its kind or
// outside its range, a field that does not apply to the kind, q_at without
// a Q, no part at all, more than kMaxStockParts.
std::vector<StockPart> parse_parts_list(const std::string& key, const std::string& text);

}  // namespace zl

#endif  // ZLADDER_ANALYSIS_PARTS_LIST_H_
