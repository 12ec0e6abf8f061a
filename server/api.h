// The JSON API of the design page: POST /api/design, /api/approx,
// /api/synth and /api/explore, each over the script entry of the core's API
// (api/script_run.h).
//
// The body is one JSON object: the command's long options with '_' for '-'
// ({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60}), for
// synth "data_fil" with the text of a DATA.FIL, and optionally "outputs", a
// list of the texts wanted beside the object:
//   plot_svg, netlist, csv, touchstone, schematic_svg, ltspice, data_fil
//   (those the command offers), and "response": the CSV's columns as
//   arrays (frequency_hz, insertion_loss_db, return_loss_db, group_delay_s)
//   of the ladder the CSV describes (with the Q and the standard values
//   applied), and, when a Q or a series is given, "nominal" with the same
//   arrays for the lossless ladder of exact values, and with both "lossy"
//   for the exact values with the Q.
// The answer (200) is exactly the object that `--json` prints, with the
// member "outputs" holding the texts asked for (a design without "outputs"
// is answered with the object alone). A refusal is 400 with
// {"error": "<the command's one-line message>"}; a body that is not a JSON
// object, an unknown key or a value of the wrong type is 400 with a line
// naming the key. Nothing is written to the disk.
//
// POST /api/options with {"command": "design", "keys": ["ripple", ...]}
// answers {"kinds": {"ripple": "value", ...}}: "value", "flag" or "file"
// for each key's option, null for a key the command has not, so that the
// page offers the fields of the program that serves it.
#ifndef ZLADDER_SERVER_API_H_
#define ZLADDER_SERVER_API_H_

#include <string>

namespace zl {

// Whether `path` is one of the API's.
bool is_api_path(const std::string& path);

struct ApiAnswer {
  int status = 200;
  std::string body;  // JSON
};

// Answers `body` posted to the API path `path`. Never throws for any body:
// a failure of the system's own is a 500 with its line.
ApiAnswer answer_api(const std::string& path, const std::string& body);

// {"error": "<line>"}, the line made one short line of printable ASCII as
// the command's refusals are (a long one cut with "...").
std::string api_error_body(const std::string& line);

// Deepest nesting of arrays and objects taken in a body: the options are
// one object of scalars and flat lists.
inline constexpr int kMaxNesting = 8;

}  // namespace zl

#endif  // ZLADDER_SERVER_API_H_
