// The Python module `zladder`: the subcommands of the command as functions
// of keyword arguments (api/script_run.h), their results as the
// dicts, lists, floats and None of the object that --json prints, and the
// responses of a result as numpy arrays. It parses, calls the core and
// converts; every refusal is zladder.Error (a ValueError) with the
// command's one-line message. The interpreter lock is released while the
// core runs, so that designs from several threads run at once.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <complex>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/key_table.h"
#include "api/requests.h"
#include "api/result_network.h"
#include "api/result_time.h"
#include "api/script_run.h"
#include "common/failure.h"
#include "common/file_writer.h"

namespace py = pybind11;

namespace {

using zl::raise_script_refusal;
using zl::ScriptRefusal;

// Nesting accepted in an argument: far more than any option or result
// holds, far less than the C stack.
constexpr int kMaxDepth = 64;

std::string type_name(py::handle h) {
  return py::str(py::type::handle_of(h).attr("__name__")).cast<std::string>();
}

// The UTF-8 text of a Python str; a str that has none (a lone surrogate)
// is refused.
std::string utf8(py::handle h, const std::string& what) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(h.ptr(), &size);
  if (data == nullptr) {
    PyErr_Clear();
    raise_script_refusal(what + ": a string that is not valid Unicode");
  }
  return std::string(data, static_cast<std::size_t>(size));
}

// A Python value as JSON: None, bool, int (beyond 64 bits: its digits as a
// string, so that the option reads the number typed), float, str, list or
// tuple (or a numpy array, as its list), and with `mappings` a dict with
// str keys. Anything else is refused, naming `what` (the key).
nlohmann::json to_json(py::handle h, const std::string& what, bool mappings, int depth = 0) {
  if (depth > kMaxDepth) raise_script_refusal(what + ": nested too deep");
  if (h.is_none()) return nullptr;
  if (PyBool_Check(h.ptr())) return h.ptr() == Py_True;
  if (PyFloat_Check(h.ptr())) return PyFloat_AsDouble(h.ptr());
  if (PyUnicode_Check(h.ptr())) return utf8(h, what);
  if (PyLong_Check(h.ptr()) || (!PyFloat_Check(h.ptr()) && PyIndex_Check(h.ptr()) &&
                                !py::isinstance<py::array>(h))) {
    py::int_ i = py::reinterpret_steal<py::int_>(PyNumber_Index(h.ptr()));
    if (!i) {
      PyErr_Clear();
      raise_script_refusal(what + ": " + type_name(h) + " is not a whole number");
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(i.ptr(), &overflow);
    if (overflow == 0) return static_cast<std::int64_t>(v);
    if (overflow > 0) {
      const unsigned long long u = PyLong_AsUnsignedLongLong(i.ptr());
      if (!PyErr_Occurred()) return static_cast<std::uint64_t>(u);
      PyErr_Clear();
    }
    return py::str(i).cast<std::string>();
  }
  if (py::isinstance<py::array>(h)) {
    return to_json(h.attr("tolist")(), what, mappings, depth + 1);
  }
  if (PyList_Check(h.ptr()) || PyTuple_Check(h.ptr())) {
    nlohmann::json a = nlohmann::json::array();
    for (py::handle item : py::reinterpret_borrow<py::sequence>(h)) {
      a.push_back(to_json(item, what, mappings, depth + 1));
    }
    return a;
  }
  if (mappings && PyDict_Check(h.ptr())) {
    nlohmann::json o = nlohmann::json::object();
    for (auto [k, v] : py::reinterpret_borrow<py::dict>(h)) {
      if (!PyUnicode_Check(k.ptr())) raise_script_refusal(what + ": a key that is not a string");
      o[utf8(k, what)] = to_json(v, what, mappings, depth + 1);
    }
    return o;
  }
  raise_script_refusal(what + ": " + type_name(h) + " is not a number, string, list or bool");
}

// The JSON object as Python values, as json.loads gives the printed text:
// integers as int, other numbers as float, an infinity or NaN (written
// null) as None. Built with the C API (a new reference, null with the
// Python error set), as a result holds some hundreds of values.
PyObject* new_python(const nlohmann::ordered_json& j) {
  using V = nlohmann::ordered_json::value_t;
  switch (j.type()) {
    case V::boolean: return PyBool_FromLong(j.get<bool>() ? 1 : 0);
    case V::number_integer: return PyLong_FromLongLong(j.get<std::int64_t>());
    case V::number_unsigned: return PyLong_FromUnsignedLongLong(j.get<std::uint64_t>());
    case V::number_float: {
      const double x = j.get<double>();
      if (std::isfinite(x)) return PyFloat_FromDouble(x);
      Py_RETURN_NONE;
    }
    case V::string: {
      const std::string& s = j.get_ref<const std::string&>();
      return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    }
    case V::array: {
      PyObject* l = PyList_New(static_cast<Py_ssize_t>(j.size()));
      if (l == nullptr) return nullptr;
      Py_ssize_t i = 0;
      for (const auto& item : j) {
        PyObject* v = new_python(item);
        if (v == nullptr) {
          Py_DECREF(l);
          return nullptr;
        }
        PyList_SET_ITEM(l, i++, v);  // steals v
      }
      return l;
    }
    case V::object: {
      PyObject* d = PyDict_New();
      if (d == nullptr) return nullptr;
      for (auto it = j.begin(); it != j.end(); ++it) {
        PyObject* k = PyUnicode_DecodeUTF8(it.key().data(),
                                           static_cast<Py_ssize_t>(it.key().size()), "replace");
        PyObject* v = k ? new_python(it.value()) : nullptr;
        const int bad = v ? PyDict_SetItem(d, k, v) : -1;
        Py_XDECREF(k);
        Py_XDECREF(v);
        if (bad != 0) {
          Py_DECREF(d);
          return nullptr;
        }
      }
      return d;
    }
    default: Py_RETURN_NONE;
  }
}

py::object to_python(const nlohmann::ordered_json& j) {
  PyObject* o = new_python(j);
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

nlohmann::json options_of(const py::kwargs& kwargs) {
  nlohmann::json o = nlohmann::json::object();
  for (auto [k, v] : kwargs) {
    const std::string key = utf8(k, "a keyword");
    o[key] = to_json(v, key, /*mappings=*/false);
  }
  return o;
}

// Writes the files given a name, all or none; a failure is the command's
// line.
void write_named(const std::vector<zl::FileText>& files) {
  if (files.empty()) return;
  try {
    zl::write_whole_files(files);
  } catch (const zl::Failure& f) {
    raise_script_refusal(f.line());
  }
}

// A subcommand run: the object as a dict, the files given a name written,
// those asked for with True under "files" (by key).
py::dict run(const std::string& command, nlohmann::json options) {
  zl::ScriptResult r;
  std::vector<zl::FileText> named;
  {
    py::gil_scoped_release unlocked;
    r = zl::run_script(command, options);
    for (const zl::ScriptFile& f : r.files) {
      if (f.named) named.push_back({f.path, f.text});
    }
    write_named(named);
  }
  py::dict d = to_python(r.json);
  py::dict texts;
  for (const zl::ScriptFile& f : r.files) {
    const bool wanted = options.contains(f.key) && options[f.key].is_boolean();
    if (!f.named && wanted) texts[py::str(f.key)] = py::str(f.text);
  }
  if (py::len(texts) > 0) d["files"] = texts;
  return d;
}

// The text of the DATA.FIL at `path`, as the command reads its FILE.
std::string read_specification(const std::string& path) {
  try {
    return zl::specification_text(zl::SpecificationSource{path, std::nullopt});
  } catch (const zl::Failure& f) {
    raise_script_refusal(f.line());
  }
}

// The DATA.FIL of synth: the text itself (it holds a line end), else the
// path of a file, read as the command reads its FILE.
std::string specification_text(py::handle data_fil) {
  if (PyUnicode_Check(data_fil.ptr())) {
    const std::string s = utf8(data_fil, "data_fil");
    if (s.find('\n') != std::string::npos || s.find('\r') != std::string::npos) return s;
    py::gil_scoped_release unlocked;
    return read_specification(s);
  }
  if (py::isinstance(data_fil, py::module_::import("os").attr("PathLike"))) {
    const std::string path =
        py::module_::import("os").attr("fsdecode")(data_fil).cast<std::string>();
    py::gil_scoped_release unlocked;
    return read_specification(path);
  }
  raise_script_refusal("data_fil: " + type_name(data_fil) +
                        " is neither the text of a DATA.FIL nor a path");
}

template <class T>
py::array_t<T> array_of(const std::vector<T>& v) {
  py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

// The log grid of the default frequencies: the command's --points.
constexpr std::size_t kDefaultLogPoints = 1001;

py::dict response(py::handle result, py::handle frequencies, py::handle touchstone) {
  if (!PyDict_Check(result.ptr())) {
    raise_script_refusal("result: " + type_name(result) +
                          " is not the dict of zladder.design or zladder.synth");
  }
  const nlohmann::json j = to_json(result, "result", /*mappings=*/true);
  if (frequencies.is_none()) {
    // The frequencies of the result's own CSV and Touchstone file.
    std::vector<double> sweep;
    try {
      sweep = zl::result_sweep_hz(j, kDefaultLogPoints);
    } catch (const zl::Failure& e) {
      raise_script_refusal(e.line());
    }
    const py::array_t<double> all = array_of(sweep);
    return response(result, all, touchstone);
  }
  auto f = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(frequencies);
  if (!f) {
    PyErr_Clear();
    raise_script_refusal("frequencies: " + type_name(frequencies) +
                          " is not an array of numbers");
  }
  // A scalar gives scalars back, as numpy's functions do; a list or a
  // one-dimensional array gives arrays.
  const bool scalar = f.ndim() == 0;
  if (!scalar && f.ndim() != 1) {
    raise_script_refusal("frequencies: not a number or a one-dimensional array");
  }
  std::vector<double> hz(f.data(), f.data() + f.size());
  std::string touchstone_path;
  if (!touchstone.is_none()) {
    if (PyUnicode_Check(touchstone.ptr())) {
      touchstone_path = utf8(touchstone, "touchstone");
    } else if (py::isinstance(touchstone, py::module_::import("os").attr("PathLike"))) {
      touchstone_path =
          py::module_::import("os").attr("fsdecode")(touchstone).cast<std::string>();
    } else {
      raise_script_refusal("touchstone: " + type_name(touchstone) + " is not a file name");
    }
    if (touchstone_path.empty() || touchstone_path == zl::kStandardOutputName) {
      raise_script_refusal("touchstone: give a file name");
    }
  }
  zl::ResponseArrays r;
  {
    py::gil_scoped_release unlocked;
    try {
      const zl::Network net = zl::result_network(j);
      r = zl::network_response(net, hz);
      if (!touchstone_path.empty()) {
        zl::write_whole_file(touchstone_path, zl::result_touchstone_text(j, net, hz));
      }
    } catch (const zl::Failure& e) {
      raise_script_refusal(e.line());
    }
  }
  py::dict d;
  if (scalar) {
    d["frequency_hz"] = py::float_(r.frequency_hz.at(0));
    d["insertion_loss_db"] = py::float_(r.insertion_loss_db.at(0));
    d["return_loss_db"] = py::float_(r.return_loss_db.at(0));
    d["group_delay_s"] = py::float_(r.group_delay_s.at(0));
    d["s11"] = py::reinterpret_steal<py::object>(
        PyComplex_FromDoubles(r.s11.at(0).real(), r.s11.at(0).imag()));
    d["s21"] = py::reinterpret_steal<py::object>(
        PyComplex_FromDoubles(r.s21.at(0).real(), r.s21.at(0).imag()));
    return d;
  }
  d["frequency_hz"] = array_of(r.frequency_hz);
  d["insertion_loss_db"] = array_of(r.insertion_loss_db);
  d["return_loss_db"] = array_of(r.return_loss_db);
  d["group_delay_s"] = array_of(r.group_delay_s);
  d["s11"] = array_of(r.s11);
  d["s21"] = array_of(r.s21);
  return d;
}

// The docstring of a subcommand's function: `summary`, then every keyword
// of the key table with its kind, unit, default and help, the keys its help
// names spelled as keywords.
std::string docstring(zl::Command c, const std::string& summary, const std::string& more) {
  std::string doc = summary + "\n\n" + more +
                    "Keywords (a number for a frequency is in hertz; a text may name its unit,\n"
                    "'14.35MHz', and one without follows the command's rule; a file keyword\n"
                    "takes a name to write or True for the text under result['files'], the\n"
                    "command's '-' for standard output aside):\n";
  for (const zl::KeySpec* k : zl::command_keys(c)) {
    if (k->command_only) continue;
    doc += "    " + std::string(k->key) + " (" + zl::kind_words(k->kind);
    if (*k->unit != '\0') doc += ", " + std::string(k->unit);
    if (k->default_text != nullptr) doc += ", default " + std::string(k->default_text);
    if (k->required & zl::command_bit(c)) doc += ", required";
    doc += "): " + zl::help_text(*k, zl::key_spelling) + "\n";
  }
  return doc;
}

// The docstrings, made once and kept for the module's life (pybind11 holds
// the pointer).
const char* kept(std::string text) {
  static std::vector<std::unique_ptr<std::string>> texts;
  texts.push_back(std::make_unique<std::string>(std::move(text)));
  return texts.back()->c_str();
}

// The time response of a result at t in seconds: a number gives numbers
// back, a list or a one-dimensional array numpy arrays.
py::dict time_response(py::handle result, py::handle times) {
  if (!PyDict_Check(result.ptr())) {
    raise_script_refusal("result: " + type_name(result) +
                          " is not the dict of zladder.design or zladder.synth");
  }
  const nlohmann::json j = to_json(result, "result", /*mappings=*/true);
  auto t = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(times);
  if (!t) {
    PyErr_Clear();
    raise_script_refusal("t: " + type_name(times) + " is not an array of numbers");
  }
  const bool scalar = t.ndim() == 0;
  if (!scalar && t.ndim() != 1) raise_script_refusal("t: not a number or a one-dimensional array");
  const std::vector<double> ts(t.data(), t.data() + t.size());
  zl::TimeArrays r;
  {
    py::gil_scoped_release unlocked;
    try {
      r = zl::result_time_response(j, ts);
    } catch (const zl::Failure& e) {
      raise_script_refusal(e.line());
    }
  }
  py::dict d;
  d["shown"] = py::str(r.shown);
  if (scalar) {
    d["time_s"] = py::float_(r.time_s.at(0));
    d["response"] = py::float_(r.response.at(0));
  } else {
    d["time_s"] = array_of(r.time_s);
    d["response"] = array_of(r.response);
  }
  return d;
}

}  // namespace

PYBIND11_MODULE(zladder, m) {
  m.doc() =
      "Passive LC ladder filters: the zladder command's subcommands as functions.\n\n"
      "Keywords are the command's long options with '_' for '-' (ripple=0.5,\n"
      "edge='1MHz', q_inductor=80, eseries='E24'); numbers as floats or ints or\n"
      "the strings the command takes, lists as lists. Results are the object that\n"
      "--json prints. A file option given a name writes that file (all or none);\n"
      "given True, its text comes back under result['files']. Every refusal\n"
      "raises zladder.Error (a ValueError) with the command's one-line message.";
  static py::exception<ScriptRefusal> error(m, "Error", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ScriptRefusal& e) {
      PyErr_SetString(error.ptr(), e.what());
    } catch (const zl::Failure& e) {
      PyErr_SetString(error.ptr(), e.line().c_str());
    }
  });

  m.def("design", [](py::kwargs kw) { return run("design", options_of(kw)); },
        kept(docstring(zl::Command::kDesign,
                       "Requirements to ladder in one step: zladder design as a dict.",
                       "")));
  m.def(
      "synth",
      [](py::object data_fil, py::kwargs kw) {
        nlohmann::json o = options_of(kw);
        if (o.contains("data_fil")) raise_script_refusal("data_fil is given twice");
        o["data_fil"] = specification_text(data_fil);
        return run("synth", o);
      },
      py::arg("data_fil"),
      kept(docstring(zl::Command::kSynth,
                     "Ladder from a normalized specification: zladder synth as a dict.",
                     "    data_fil (text or path): the text of a DATA.FIL, or its path\n\n")));
  m.def("approx", [](py::kwargs kw) { return run("approx", options_of(kw)); },
        kept(docstring(zl::Command::kApprox,
                       "Lowest order and best zeros: zladder approx as a dict (output=PATH "
                       "writes the\nDATA.FIL, output=True returns its text).",
                       "")));
  m.def("explore", [](py::kwargs kw) { return run("explore", options_of(kw)); },
        kept(docstring(zl::Command::kExplore,
                       "Every removal order in both forms, realized, checked and ranked.",
                       "    data_fil (text): a DATA.FIL in place of the requirements\n\n")));
  m.def("response", &response, py::arg("result"), py::arg("frequencies") = py::none(),
        py::arg("touchstone") = py::none(),
        "The responses of a design or synth result at the frequencies in Hz (a\n"
        "number, a list or a one-dimensional array; a number gives numbers back, the\n"
        "others numpy arrays; none: those of the result's CSV and Touchstone file,\n"
        "a log grid of 1001 points beside 200 over each pass and transition band):\n"
        "frequency_hz, insertion_loss_db, return_loss_db,\n"
        "group_delay_s, and\n"
        "complex s11, s21 referred to the ports' own terminations as in the\n"
        "Touchstone file (touchstone=PATH writes it), with the result's Q and\n"
        "standard values.");
  m.def("time_response", &time_response, py::arg("result"), py::arg("t"),
        "The time response of a design or synth result at the times t in seconds (a\n"
        "number, a list or a one-dimensional array; a number gives numbers back, the\n"
        "others numpy arrays): time_s, response and shown, 'step' or for a band-pass\n"
        "'envelope' (of a carrier at the band's centre switched on at t = 0),\n"
        "normalized to the pass band's gain, with the result's Q, standard values and\n"
        "delay equalizer.");
}
