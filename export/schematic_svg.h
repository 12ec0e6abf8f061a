// The schematic of a ladder as an SVG picture: the conventional drawing of
// export/schematic_layout.h, with the usual capacitor, inductor, resistor and
// voltage-source symbols, every element's name and value, a ground mark on
// each row's ground rail, dots where three or more wires meet, and the
// title above. Long ladders are wrapped onto rows (never scaled down), so
// that the text keeps its size whatever the order.
//
// The picture stands alone: no external fonts, images, styles or scripts (a
// generic sans-serif font family), UTF-8 XML with every text escaped.
#ifndef ZLADDER_EXPORT_SCHEMATIC_SVG_H_
#define ZLADDER_EXPORT_SCHEMATIC_SVG_H_

#include <string>

#include "analysis/network.h"
#include "export/schematic_layout.h"

namespace zl {

// The SVG text of the layout of `network` (refused as schematic_layout
// refuses). The caller's title and the element names are written with
// control characters as blanks and malformed UTF-8 as '?'.
std::string schematic_svg(const Network& network, const SchematicOptions& options);

// The same from a layout already made.
std::string schematic_svg(const SchematicLayout& layout, const std::string& title);

// Text as XML character data or an attribute value: & < > " ' escaped,
// control characters as blanks, bytes that are not well-formed UTF-8 as '?'.
std::string xml_text(const std::string& text);

}  // namespace zl

#endif  // ZLADDER_EXPORT_SCHEMATIC_SVG_H_
