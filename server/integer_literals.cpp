#include "server/integer_literals.h"

#include <nlohmann/json.hpp>

namespace zl {

namespace {

using Json = nlohmann::json;

// Walks the text's events, keeping its place: the key of the top-level
// object, and the index of an item in a list that is that key's value.
class LiteralScanner : public nlohmann::json_sax<Json> {
 public:
  std::vector<IntegerLiteral> found;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t& text) override {
    // A literal without a fraction or an exponent is an integer: the
    // parser made a double of it only because 64 bits do not hold it.
    if (text.find_first_of(".eE") == string_t::npos && in_place()) {
      found.push_back({key_, stack_.size() == 2 ? std::optional<std::size_t>(index_)
                                                : std::nullopt,
                       text});
    }
    return scalar();
  }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override {
    stack_.push_back('o');
    return true;
  }
  bool end_object() override { return end(); }
  bool start_array(std::size_t) override {
    if (stack_.size() == 1) index_ = 0;
    stack_.push_back('a');
    return true;
  }
  bool end_array() override { return end(); }
  bool key(string_t& k) override {
    if (stack_.size() == 1) key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    found.clear();
    return false;
  }

 private:
  // A value of the top-level object, or an item of a list that is one.
  bool in_place() const {
    if (stack_.empty() || stack_[0] != 'o') return false;
    return stack_.size() == 1 || (stack_.size() == 2 && stack_[1] == 'a');
  }
  bool scalar() {
    if (stack_.size() == 2 && stack_[1] == 'a') ++index_;
    return true;
  }
  bool end() {
    stack_.pop_back();
    return scalar();  // a container ended is an item of its list too
  }

  std::vector<char> stack_;
  std::string key_;
  std::size_t index_ = 0;
};

}  // namespace

std::vector<IntegerLiteral> wide_integer_literals(const std::string& json) {
  LiteralScanner s;
  try {
    if (!Json::sax_parse(json, &s)) return {};
  } catch (const Json::exception&) {
    return {};
  }
  return s.found;
}

}  // namespace zl
