// The specification file that MODES reads: "DATA.FIL".
#ifndef ZLADDER_APPROX_DATA_FIL_H_
#define ZLADDER_APPROX_DATA_FIL_H_

#include <filesystem>
#include <string>

#include "approx/approximation.h"

namespace zl {

// The name MODES opens in its work folder.
constexpr const char* kDataFileName = "DATA.FIL";

// The text of DATA.FIL in the writer form of the data files
// (common/data_file.h: one value a line, CR LF, 16 digits): NZ, the images
// z of the finite zeros in ascending frequency, M, AMAX and WP as given
// (the edge in its own unit). Each value is rounded once from its 113-bit
// value.
std::string data_fil_text(const ApproxDesign& design,
                          const ApproxRequirements& req);

// The file that `dir_or_file` names: DATA.FIL inside it when it is a
// folder, else itself.
std::filesystem::path data_fil_path(const std::filesystem::path& dir_or_file);

// Writes that text to `dir_or_file`: into DATA.FIL when it names a folder,
// else to the file it names. The file is written whole or not at all: the
// text goes to the same name with ".tmp" added, beside it, which is then
// renamed over the old file; on any failure the temporary file is removed
// and an old file stays as it was. Failures (step = the file's name):
// "Cannot create file" (kBadInput) when the temporary file cannot be made,
// kDiskFull when it cannot be written completely, "Cannot replace file"
// (kBadInput) when the rename fails.
void write_data_fil(const std::filesystem::path& dir_or_file,
                    const ApproxDesign& design, const ApproxRequirements& req);

}  // namespace zl

#endif  // ZLADDER_APPROX_DATA_FIL_H_
