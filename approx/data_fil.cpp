#include "approx/data_fil.h"

#include <system_error>

#include "common/data_file.h"
#include "common/failure.h"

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

std::filesystem::path data_fil_path(const std::filesystem::path& dir_or_file) {
  std::error_code ec;
  return std::filesystem::is_directory(dir_or_file, ec)
             ? dir_or_file / kDataFileName
             : dir_or_file;
}

void write_data_fil(const std::filesystem::path& dir_or_file,
                    const ApproxDesign& design, const ApproxRequirements& req) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target = data_fil_path(dir_or_file);
  const fs::path dir =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  const std::string temporary = name + ".tmp";
  if (name.empty()) {
    Failure f(FailureKind::kBadInput, "Cannot create file");
    f.set_step(dir_or_file.string());
    throw f;
  }
  try {
    data_fil_writer(design, req).save(dir, temporary);
    fs::rename(dir / temporary, target, ec);
    if (ec) raise_bad_input("Cannot replace file");
  } catch (Failure& f) {
    fs::remove(dir / temporary, ec);
    f.set_step(name);
    throw;
  }
}

}  // namespace zl
