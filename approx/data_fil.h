// The specification file that MODES reads: "DATA.FIL".
#ifndef ZLADDER_APPROX_DATA_FIL_H_
#define ZLADDER_APPROX_DATA_FIL_H_

#include <filesystem>
#include <ostream>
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

// APPROX's DATA.FIL: the text saved as DATA.FIL in the work folder `dir`
// (DataWriter::save: whole or not at all, a link's target written, a
// device written through). Failures (step = DATA.FIL): kDiskFull when the
// disk or the file-size limit stops the text halfway, else the kBadInput
// failure `Cannot write "<path>": <reason>`.
void save_data_fil(const std::filesystem::path& dir, const ApproxDesign& design,
                   const ApproxRequirements& req);

// zladder's DATA.FIL: the text written to the file `path` by the writer of
// every file (common/file_writer.h), or to `standard_output` when `path` is
// "-" and one is given. A folder is refused like every file that may not
// be written, with the kBadInput failure `Cannot write "<path>": <reason>`
// ("Is a directory") and nothing written.
void write_data_fil(const std::filesystem::path& path, const ApproxDesign& design,
                    const ApproxRequirements& req,
                    std::ostream* standard_output = nullptr);

}  // namespace zl

#endif  // ZLADDER_APPROX_DATA_FIL_H_
