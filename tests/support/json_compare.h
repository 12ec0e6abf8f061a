// One comparer of JSON values for the tests: where two objects differ, it
// names the first place (`modes[2].real`) and both values there, in place
// of two whole dumps to compare by eye.
#ifndef ZLADDER_TESTS_SUPPORT_JSON_COMPARE_H_
#define ZLADDER_TESTS_SUPPORT_JSON_COMPARE_H_

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

namespace zl::test {

namespace json_compare_detail {

// The kind of a value, integers signed and unsigned alike.
template <class J>
int kind(const J& v) {
  return v.is_number_integer() ? -1 : static_cast<int>(v.type());
}

template <class J>
std::string shown(const J& v) {
  std::string s = v.dump();
  return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// The first difference under `path`, or empty. Numbers are equal only as
// the same kind (integer or floating point) with the same value, so that a
// float that came out as an integer, or one bit apart, is a difference.
template <class J>
std::string difference(const J& want, const J& got, const std::string& path) {
  const std::string where = path.empty() ? "(the whole value)" : path;
  if (kind(want) != kind(got)) {
    return where + ": " + shown(want) + " expected, " + shown(got) + " found";
  }
  if (want.is_object()) {
    for (auto it = want.begin(); it != want.end(); ++it) {
      const std::string at = path.empty() ? it.key() : path + "." + it.key();
      if (!got.contains(it.key())) return at + ": expected, missing";
      std::string d = difference(it.value(), got.at(it.key()), at);
      if (!d.empty()) return d;
    }
    for (auto it = got.begin(); it != got.end(); ++it) {
      if (!want.contains(it.key())) {
        return (path.empty() ? it.key() : path + "." + it.key()) + ": not expected, found " +
               shown(it.value());
      }
    }
    // An ordered object prints its keys in its order: that order is part of
    // the text.
    if constexpr (std::is_same_v<J, nlohmann::ordered_json>) {
      auto a = want.begin();
      auto b = got.begin();
      for (; a != want.end(); ++a, ++b) {
        if (a.key() != b.key()) {
          return where + ": key " + a.key() + " expected where " + b.key() + " is";
        }
      }
    }
    return "";
  }
  if (want.is_array()) {
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
      std::string d = difference(want[i], got[i], path + "[" + std::to_string(i) + "]");
      if (!d.empty()) return d;
    }
    if (want.size() != got.size()) {
      return where + ": " + std::to_string(want.size()) + " elements expected, " +
             std::to_string(got.size()) + " found";
    }
    return "";
  }
  const bool same =
      want.is_number_float()
          ? std::memcmp(&want.template get_ref<const typename J::number_float_t&>(),
                        &got.template get_ref<const typename J::number_float_t&>(),
                        sizeof(typename J::number_float_t)) == 0
          : want == got;
  if (!same) {
    return where + ": " + shown(want) + " expected, " + shown(got) + " found";
  }
  return "";
}

}  // namespace json_compare_detail

// Success when `got` is `want`: the same keys with the same values, the
// same elements in the same order, numbers of the same kind and value (and
// for ordered objects the keys in the same order); else a failure naming the
// first difference.
template <class J>
::testing::AssertionResult same_json(const J& want, const J& got) {
  const std::string d = json_compare_detail::difference(want, got, "");
  if (d.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "JSON differs at " << d;
}

}  // namespace zl::test

#endif  // ZLADDER_TESTS_SUPPORT_JSON_COMPARE_H_
