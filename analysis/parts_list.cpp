/*
 * Reads a comma-separated list of stock parts into records, line by line, and stops at the first
 * fault. One reader holds the key and the current line number for the messages, and the loop
 * advances that number before anything on the line can be refused. The header must come first;
 * each later line is split into fields, which are converted according to the part's kind. An empty
 * field stays unset in the record, except for the kind and the value, which are required.
 */
#include "analysis/parts_list.h"

#include <cmath>
#include <string_view>

#include "analysis/element_range.h"
#include "common/failure.h"
#include "common/frequency_text.h"
#include "common/number_text.h"
#include "common/quantity_name.h"
#include "common/real.h"

namespace zl {
namespace {

// A field as a refusal quotes it: printable ASCII, else '?', cut at 40.
std::string quoted(std::string_view t) {
  std::string s;
  // Works byte by byte, so a UTF-8 micro sign is quoted as two question marks.
  for (char c : t.substr(0, 40)) s += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (t.size() > 40) s += "...";
  return "\"" + s + "\"";
}

struct LineReader {
  std::string key;
  std::size_t line = 0;

  // Callers rely on this not returning: value() ends in a call to it, and frequency() reads its
  // optionals right after one.
  [[noreturn]] void refuse(const std::string& why) const {
    raise_bad_input(quantity(key) + ": line " + std::to_string(line) + ": " + why);
  }

  double number(std::string_view field, const char* name) const {
    Decimal d;
    // The empty test guards field[0]. Refusing a leading sign also keeps out a negative esr, which
    // has no range test where it is read.
    if (!parse_whole_text(field, d) || field.empty() || field[0] == '-' || field[0] == '+') {
      refuse(std::string(name) + " " + quoted(field) + " is not a number");
    }
    const std::optional<Real113> v = to_real<Real113>(d);
    const double x = v ? v->to_double() : 0;
    // A well-formed number can still be too large for a double, such as a 1 followed by 400 zeros,
    // so finiteness is tested after the conversion.
    if (!v || !std::isfinite(x)) refuse(std::string(name) + " " + quoted(field) + " is beyond a double");
    return x;
  }

  double value(std::string_view field, char unit, const char* name) const {
    const ValueText v = value_text(std::string(field), unit);
    if (v.fault == ValueText::Fault::kNone) return v.value;
    if (v.fault == ValueText::Fault::kNotAbove0) {
      refuse(std::string(name) + " " + quoted(field) + " is not above 0");
    }
    refuse(std::string(name) + " " + quoted(field) + " is not a value in " +
           (unit == 'H' ? "henries such as 22nH" : "farads such as 4.7pF"));
  }

  double frequency(std::string_view field, const char* name) const {
    const FrequencyParse f = parse_frequency(field);
    if (!f.value) refuse(std::string(name) + " " + quoted(field) + " " + f.reason);
    const FrequencyUnit unit = f.value->unit.value_or(FrequencyUnit::kHertz);
    if (unit == FrequencyUnit::kRadPerSecond) {
      refuse(std::string(name) + " " + quoted(field) + " is not in Hz, kHz, MHz or GHz");
    }
    const std::optional<Real113> hz =
        to_real<Real113>(*exact_in_unit(f.value->number, unit, FrequencyUnit::kHertz));
    const double x = hz ? hz->to_double() : 0;
    // Tested on the double, so a value that rounds to 0 there is refused like 0 itself.
    if (!hz || !std::isfinite(x) || !(x > 0)) {
      refuse(std::string(name) + " " + quoted(field) + " is not a frequency above 0");
    }
    return x;
  }
};

// Splits at each comma and keeps empty fields, so positions match the header: "C,4.7pF,,200" gives
// an empty third field. The views point into the caller's text and are valid only as long as it
// is.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    out.push_back(trim_blanks(line.substr(start, comma == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : comma - start)));
    // Nine fields are enough to prove a line too long, so the rest of it is not split.
    if (comma == std::string_view::npos || out.size() > 8) return out;
    start = comma + 1;
  }
}

}  // namespace

std::vector<StockPart> parse_parts_list(const std::string& key, const std::string& text) {
  LineReader r{key, 0};
  std::vector<StockPart> parts;
  bool header = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches the file.
    ++r.line;
    // Taken off before the trim, so that blanks in front of the CR go as well.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_blanks(line);
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      if (line != kPartsHeader) {
        r.refuse(quoted(line) + " is not the header " + kPartsHeader);
      }
      header = true;
      continue;
    }
    const std::vector<std::string_view> f = fields_of(line);
    if (f.size() > 8) r.refuse("more than the eight fields of the header");
    // Fields missing at the end read as empty, so "L,22nH" is a complete part.
    auto field = [&](std::size_t k) { return k < f.size() ? f[k] : std::string_view(); };
    StockPart p;
    p.line = r.line;
    if (field(0) == "L") {
      p.kind = ElementKind::kInductor;
    } else if (field(0) == "C") {
      p.kind = ElementKind::kCapacitor;
    } else {
      r.refuse("kind " + quoted(field(0)) + " is neither L nor C");
    }
    const bool inductor = p.kind == ElementKind::kInductor;
    if (field(1).empty()) r.refuse("no value");
    p.value = r.value(field(1), inductor ? 'H' : 'F', "value");
    if (!field(2).empty()) {
      p.tolerance_percent = r.number(field(2), "tolerance_pct");
      // 50 is accepted and an explicit 0 refused; an unknown tolerance is given by leaving the
      // field empty.
      if (!(*p.tolerance_percent > 0 && *p.tolerance_percent <= 50)) {
        r.refuse("tolerance_pct " + quoted(field(2)) + " is outside (0, 50] %");
      }
    }
    if (!field(3).empty()) {
      p.q = r.number(field(3), "q");
      if (!(*p.q > 0)) r.refuse("q " + quoted(field(3)) + " is not above 0");
    }
    if (!field(4).empty()) {
      // Depends on the q field having been read just above.
      if (!p.q) r.refuse("q_at without a q: it says where the part's Q was measured");
      p.q_at_hz = r.frequency(field(4), "q_at");
    }
    if (!field(5).empty()) {
      // The kind is tested before the text is parsed, here and for esr and esl, so a misplaced
      // field is refused as such even if its text is malformed too.
      if (!inductor) r.refuse("srf is an inductor's self-resonance, not a capacitor's");
      p.srf_hz = r.frequency(field(5), "srf");
    }
    if (!field(6).empty()) {
      if (inductor) r.refuse("esr is a capacitor's series resistance; an inductor's loss is its q");
      p.esr_ohms = r.number(field(6), "esr");
    }
    if (!field(7).empty()) {
      if (inductor) r.refuse("esl is a capacitor's series inductance, not an inductor's");
      // Read like a part's value, with its unit H, whereas esr is a bare number.
      p.esl_h = r.value(field(7), 'H', "esl");
    }
    // Tested before the append, so exactly kMaxStockParts parts pass and the next one is refused
    // with its own line number.
    if (parts.size() == kMaxStockParts) {
      r.refuse("more than " + std::to_string(kMaxStockParts) + " parts");
    }
    parts.push_back(p);
  }
  // Text that is empty or holds only blank lines and comments ends here; no single line is at
  // fault, so none is named.
  if (!header) raise_bad_input(quantity(key) + ": no header line " + kPartsHeader);
  if (parts.empty()) raise_bad_input(quantity(key) + ": no part after the header");
  return parts;
}

}  // namespace zl
