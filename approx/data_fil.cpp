#include "approx/data_fil.h"

#include "common/data_file.h"
#include "common/file_writer.h"

namespace zl {

namespace {

DataWriter data_fil_writer(const ApproxDesign& design,
                           const ApproxRequirements& req) {
  DataWriter w;
  w.write_count(static_cast<Count>(design.finite_zeros));
  for (const Real113& z : design.z) w.write_real(z);
  w.write_count(static_cast<Count>(design.zeros_at_infinity));
  w.write_real(req.ripple_db);
  w.write_real(req.edge);
  return w;
}

}  // namespace

std::string data_fil_text(const ApproxDesign& design,
                          const ApproxRequirements& req) {
  return data_fil_writer(design, req).text();
}

void save_data_fil(const std::filesystem::path& dir, const ApproxDesign& design,
                   const ApproxRequirements& req) {
  data_fil_writer(design, req).save(dir, kDataFileName);
}

void write_data_fil(const std::filesystem::path& path, const ApproxDesign& design,
                    const ApproxRequirements& req, std::ostream* standard_output) {
  write_whole_file(path, data_fil_text(design, req), standard_output);
}

}  // namespace zl
