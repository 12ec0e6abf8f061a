/*
 * Turns the typed texts of the keys into two request structs, refusing a text that cannot be read.
 * The small readers at the top each take one text and give one number; response_request() and
 * time_delay_request() call them key by key, then pass the filled struct to the core's check
 * before returning it. For most keys an empty text means that the key was not given and leaves the
 * struct's default in place. Nothing is kept between calls: a request is built from its KeyTexts
 * and, when one is named, the parts file.
 */
#include "api/response_request.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "analysis/parts_list.h"
#include "api/bare_unit.h"
#include "api/frequency_unit.h"
#include "common/bounded_read.h"
#include "common/quantity_name.h"
#include "design/option_values.h"

namespace zl {

namespace {

// A parts file is a stock list of some lines a part: 4 MiB holds some
// 100000 parts, the most parse_parts_list takes.
constexpr std::size_t kMaxPartsFileBytes = 4 << 20;

// Up to 18 digits: a whole number that a long holds.
long whole_option(const std::string& option, const std::string& text) {
  // Digits alone pass, so a sign, a space, a decimal point or an exponent is refused before
  // std::stol sees it: "1e3" and "+5" are bad input. An empty text is refused too.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    raise_bad_input(option + ": \"" + text + "\" is not a whole number");
  }
  return std::stol(text);
}

// Read as a Real113 first and rounded to a double at the end. The readers of Q, durations and SI
// units below end here, so they accept the same spellings of a number.
double double_option(const std::string& option, const std::string& text) {
  return real_option<Real113>(option, text).to_double();
}

// Empty gives no value rather than 0, so a Q that was not given stays distinct from one that was
// typed.
std::optional<double> q_option(const std::string& option, const std::string& text) {
  if (text.empty()) return std::nullopt;
  return double_option(option, text);
}

std::uint64_t seed_option(const std::string& text) {
  // One digit more than whole_option() allows: the largest 19-digit number, 9999999999999999999,
  // is still below 2^64 (about 1.8e19), so std::stoull cannot overflow. The digit test also stops
  // "-1", which std::stoull would wrap to a huge number.
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    raise_bad_input(quantity("seed") + ": \"" + text + "\" is not a whole number");
  }
  return std::stoull(text);
}

// A duration: a number of seconds, or one with s, ms, us or ns after it.
double seconds_option(const std::string& key, const std::string& text) {
  // The order matters: the other three units end in "s" as well, so "s" has to be tried last.
  // "5ms" matches "ms" and gives 5 * 1e-3; with "s" first, the number left would be "5m".
  static const std::pair<const char*, double> kUnits[] = {
      {"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1}};
  for (const auto& [unit, scale] : kUnits) {
    const std::string u = unit;
    // Strictly longer than the unit, so that cutting the unit off leaves at least one character to
    // read as the number.
    if (text.size() > u.size() && text.compare(text.size() - u.size(), u.size(), u) == 0) {
      return double_option(quantity(key), text.substr(0, text.size() - u.size())) * scale;
    }
  }
  return double_option(quantity(key), text);
}

// A number in the SI unit `unit`, with the unit and a prefix p, n, u, m, k,
// M or G before it, or bare: "0.5nH" or "0.5e-9" for unit "H".
double unit_option(const std::string& key, const std::string& text, const std::string& unit) {
  std::string t = text;
  // A prefix counts only once the unit has been taken off: "0.5nH" becomes "0.5n", then 0.5 *
  // 1e-9, while "0.5n" without the H goes whole to double_option(). Case tells m (1e-3) from M
  // (1e6), and micro may be u or the two-byte UTF-8 micro sign.
  if (t.size() > unit.size() && t.compare(t.size() - unit.size(), unit.size(), unit) == 0) {
    t.resize(t.size() - unit.size());
    static const std::pair<const char*, double> kPrefixes[] = {
        {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"\xC2\xB5", 1e-6}, {"m", 1e-3},
        {"k", 1e3},   {"M", 1e6},  {"G", 1e9}};
    for (const auto& [prefix, scale] : kPrefixes) {
      const std::string p = prefix;
      if (t.size() > p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0) {
        return double_option(quantity(key), t.substr(0, t.size() - p.size())) * scale;
      }
    }
  }
  return double_option(quantity(key), t);
}

}  // namespace

ResponseRequest response_request(const KeyTexts& k) {
  const BareUnit bare(k);
  // Typed frequencies become hertz here: bare.of() gives the unit for items typed without one, and
  // frequencies_hz() applies it. It takes a list, so a key with a single frequency passes a list
  // of one and takes front().
  const auto in_hz = [&](const char* key, const std::vector<FrequencyText>& items) {
    return frequencies_hz(quantity(key), items, bare.of(key, items, k.text(key)));
  };
  ResponseRequest r;
  // Only whether a plot or a CSV is asked for goes into the request, not the text of the key.
  r.plot = !k.text("plot").empty();
  r.csv = !k.text("csv").empty();
  r.q_inductor = q_option(quantity("q_inductor"), k.text("q_inductor"));
  r.q_capacitor = q_option(quantity("q_capacitor"), k.text("q_capacitor"));
  if (!k.text("q_at").empty()) {
    // A bare number as the request's rule reads it (api/bare_unit.h).
    r.q_at_hz = in_hz("q_at", {frequency_option(quantity("q_at"), k.text("q_at"))}).front();
  }
  if (!k.text("l_srf").empty()) {
    r.parasitics.uniform.srf_hz =
        in_hz("l_srf", {frequency_option(quantity("l_srf"), k.text("l_srf"))}).front();
  }
  if (!k.text("c_esl").empty()) r.parasitics.uniform.esl_h = unit_option("c_esl", k.text("c_esl"), "H");
  if (!k.text("c_esr").empty()) {
    r.parasitics.uniform.esr_ohm = double_option(quantity("c_esr"), k.text("c_esr"));
  }
  if (!k.text("l_range").empty()) {
    std::tie(r.range.l_min_h, r.range.l_max_h) = parse_value_range("l_range", k.text("l_range"), 'H');
  }
  if (!k.text("c_range").empty()) {
    std::tie(r.range.c_min_f, r.range.c_max_f) = parse_value_range("c_range", k.text("c_range"), 'F');
  }
  if (!k.text("eseries").empty()) {
    const KindValues v = kind_values(quantity("eseries"), k.text("eseries"));
    // The value for both kinds is set first and the one for a single kind after it, so the more
    // specific one wins if both are present.
    if (!v.both.empty()) r.c_series = r.l_series = parse_eseries(v.both);
    if (!v.capacitor.empty()) r.c_series = parse_eseries(v.capacitor);
    if (!v.inductor.empty()) r.l_series = parse_eseries(v.inductor);
  }
  if (!k.text("tolerance").empty()) {
    const KindValues v = kind_values(quantity("tolerance"), k.text("tolerance"));
    // Unlike the series, the three tolerances go into separate fields: the common one is not
    // copied to the two kinds here.
    if (!v.both.empty()) r.tolerance_percent = double_option(quantity("tolerance"), v.both);
    if (!v.capacitor.empty()) {
      r.c_tolerance_percent = double_option(quantity("tolerance"), v.capacitor);
    }
    if (!v.inductor.empty()) {
      r.l_tolerance_percent = double_option(quantity("tolerance"), v.inductor);
    }
  }
  if (!k.text("snap").empty()) {
    if (k.text("snap") != "best" && k.text("snap") != "nearest") {
      raise_bad_input(quantity("snap") + ": " + quoted_text(k.text("snap")) +
                      " is neither best nor nearest");
    }
    r.snap = k.text("snap") == "best" ? ResponseRequest::Snap::kBest
                                      : ResponseRequest::Snap::kNearest;
  }
  if (!k.text("parts").empty()) {
    if (k.text("parts") != "parallel" && k.text("parts") != "single") {
      raise_bad_input(quantity("parts") + ": " + quoted_text(k.text("parts")) +
                      " is neither parallel nor single");
    }
    r.parts_parallel = k.text("parts") == "parallel";
  }
  // How the standard values are chosen means nothing without them.
  for (const char* key : {"snap", "parts"}) {
    if (!k.text(key).empty() && k.text("eseries").empty() && k.text("parts_file").empty()) {
      raise_bad_input(quantity(key) + " needs " + quantity("eseries") + " or " +
                      quantity("parts_file") + ": it says how the standard values are chosen");
    }
  }
  if (!k.text("parts_file").empty()) {
    // Tested before the file is opened, so a request naming both sources is refused without
    // reading the parts file.
    if (!k.text("eseries").empty()) {
      raise_bad_input(quantity("parts_file") + " and " + quantity("eseries") +
                      ": the standard values come from one of them");
    }
    r.parts = parse_parts_list(
        "parts_file", read_bounded_or_refuse(k.text("parts_file"), kMaxPartsFileBytes));
  }
  // trials, seed and points have no test for empty: their readers refuse an empty text, so the
  // KeyTexts has to supply a value for each.
  r.trials = whole_option(quantity("trials"), k.text("trials"));
  r.seed = seed_option(k.text("seed"));
  r.points = whole_option(quantity("points"), k.text("points"));
  if (!k.text("frequencies").empty()) {
    for (double hz : in_hz("frequencies",
                           frequency_list(quantity("frequencies"), k.text("frequencies")))) {
      r.frequencies.push_back(hz);
    }
  }
  if (!k.text("sweep").empty()) {
    const std::vector<double> ends =
        in_hz("sweep", frequency_list(quantity("sweep"), k.text("sweep")));
    if (ends.size() != 2) {
      raise_bad_input(quantity("sweep") + ": " + quoted_text(k.text("sweep")) +
                      " is not two frequencies START,STOP");
    }
    // START and STOP are stored as typed; they are not sorted here.
    r.sweep_hz = {ends[0], ends[1]};
  }
  if (!k.text("sweep_scale").empty()) {
    if (k.text("sweep_scale") != "log" && k.text("sweep_scale") != "lin") {
      raise_bad_input(quantity("sweep_scale") + ": " + quoted_text(k.text("sweep_scale")) +
                      " is neither log nor lin");
    }
    r.sweep_scale = k.text("sweep_scale") == "lin" ? SweepScale::kLinear : SweepScale::kLog;
  }
  r.ripple_margin_db = double_option(quantity("ripple_margin"), k.text("ripple_margin"));
  if (!k.text("max_loss").empty()) {
    r.max_loss_db = double_option(quantity("max_loss"), k.text("max_loss"));
    // A text that reads well as a Real113 can still turn infinite as a double. Refusing it here
    // lets the message quote the typed text, which the struct does not hold.
    if (!std::isfinite(*r.max_loss_db)) {
      raise_bad_input(quantity("max_loss") + ": \"" + k.text("max_loss") +
                      "\" is beyond the range of a double");
    }
  }
  check_response_request(r);
  return r;
}


TimeDelayRequest time_delay_request(const KeyTexts& k) {
  TimeDelayRequest r;
  r.points = whole_option(quantity("points"), k.text("points"));
  r.envelope = k.flag("envelope");
  r.time_figures = k.flag("time_figures");
  if (!k.text("time").empty()) r.span_s = seconds_option("time", k.text("time"));
  // "auto" and a number fill different fields: "auto" sets equalize_auto and leaves equalize at
  // its default.
  if (k.text("equalize") == "auto") {
    r.equalize_auto = true;
  } else if (!k.text("equalize").empty()) {
    const long n = whole_option(quantity("equalize"), k.text("equalize"));
    // whole_option() lets 18 digits through, more than an int holds. Capping before the cast keeps
    // a large number large: 5000000000 becomes 1000000, where a bare cast to a 32-bit int would
    // give 705032704.
    r.equalize = static_cast<int>(std::min<long>(n, 1000000));
  }
  if (!k.text("delay_ripple").empty()) r.delay_ripple_s = seconds_option("delay_ripple", k.text("delay_ripple"));
  check_time_delay_request(r);
  return r;
}

bool time_asked(const KeyTexts& k) {
  // points does not count as a time key: response_request() reads it too. step and impulse do
  // count, although time_delay_request() does not read them.
  return !k.text("step").empty() || !k.text("impulse").empty() || !k.text("time").empty() ||
         !k.text("equalize").empty() || !k.text("delay_ripple").empty() || k.flag("envelope") ||
         k.flag("time_figures");
}

}  // namespace zl
