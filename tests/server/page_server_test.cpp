// The page server over real sockets on the loopback address: the routes
// and their refusal codes, the API against the command's own JSON and
// refusal lines, 200 concurrent designs, malformed and slow requests that
// leave it serving, the 503 of a full pool, and a clean stop.
#include "server/page_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_compare.h"
#include "tests/support/key_spelling.h"
#include "tests/support/process.h"
#include "tests/support/unoptimized.h"

namespace zl {
namespace {

using test::bin;
using test::read_file;
using test::run_program;
using test::WorkFolder;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// A server on a free loopback port, answering on a thread of its own
// until the object goes.
class RunningServer {
 public:
  explicit RunningServer(const ServerLimits& limits = {})
      : server_(std::make_unique<PageServer>("127.0.0.1", 0, limits)),
        thread_([this] { server_->run(); }) {}
  ~RunningServer() {
    server_->stop();
    thread_.join();
  }
  int port() const { return server_->port(); }
  PageServer& server() { return *server_; }

 private:
  std::unique_ptr<PageServer> server_;
  std::thread thread_;
};

// A connected socket to the server, closed when it goes.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  void shut_for_writing() { ::shutdown(fd_, SHUT_WR); }
  // Whether the server has neither answered nor closed it.
  bool open() {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }
  void send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the server may close early (413, 400)
      sent += static_cast<std::size_t>(n);
    }
  }
  // Everything until the server closes, or until `limit` passes.
  // With `first_only`, up to the end of the first whole answer.
  std::string receive_all(std::chrono::milliseconds limit = std::chrono::seconds(20),
                          bool first_only = true) {
    std::string got;
    const auto end = Clock::now() + limit;
    char buf[65536];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (::poll(&p, 1, std::max(left, 1)) <= 0) break;
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
      if (first_only && complete(got)) break;  // a kept-alive connection stays open
    }
    return got;
  }

  // Whether `got` holds a whole answer: its head and Content-Length bytes.
  static bool complete(const std::string& got) {
    const std::size_t head = got.find("\r\n\r\n");
    if (head == std::string::npos) return false;
    const std::size_t at = got.find("Content-Length: ");
    if (at == std::string::npos || at > head) return false;
    const std::size_t length = std::stoul(got.substr(at + 16));
    return got.size() >= head + 4 + length;
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct Answer {
  int status = 0;
  std::string headers, body;
};

Answer parse_answer(const std::string& raw) {
  Answer a;
  const std::size_t head = raw.find("\r\n\r\n");
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || head == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  a.headers = raw.substr(0, head);
  a.body = raw.substr(head + 4);
  return a;
}

Answer request(int port, const std::string& method, const std::string& path,
               const std::string& body = "", const std::string& extra_headers = "") {
  Connection c(port);
  EXPECT_TRUE(c.connected());
  std::string r = method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                  extra_headers;
  if (method == "POST" || !body.empty()) {
    r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n";
  }
  c.send(r + "\r\n" + body);
  return parse_answer(c.receive_all());
}

// The error line of a refusal's body.
std::string error_of(const Answer& a) {
  const Json j = Json::parse(a.body, nullptr, false);
  return j.is_object() && j.contains("error") && j["error"].is_string()
             ? j["error"].get<std::string>()
             : "<no error member: " + a.body + ">";
}

// What `zladder` prints for the arguments, run as a user runs it.
test::ProcessResult command(const std::vector<std::string>& args) {
  WorkFolder work;
  return run_program(bin("zladder"), args, work.path(), "");
}

const char kDesignBody[] =
    R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "impedance": 50})";
const std::vector<std::string> kDesignArgs = {"design", "--ripple", "0.5", "--edge", "1MHz",
                                              "--stopband", "2MHz", "--loss", "60",
                                              "--impedance", "50", "--json"};

TEST(PageServer, ServesThePageAndItsScriptsAsTheirFiles) {
  RunningServer s;
  const struct {
    const char* path;
    std::string file;
    const char* type;
  } cases[] = {
      {"/", test::source("server/page/index.html").string(), "text/html"},
      {"/index.html", test::source("server/page/index.html").string(), "text/html"},
      {"/app.js", test::source("server/page/app.js").string(), "text/javascript"},
      {"/style.css", test::source("server/page/style.css").string(), "text/css"},
      {"/dygraph.min.js", "/usr/share/javascript/dygraphs/dygraph.min.js", "text/javascript"},
      {"/dygraph.min.css", "/usr/share/javascript/dygraphs/dygraph.min.css", "text/css"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Answer a = request(s.port(), "GET", c.path);
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.headers.find(std::string("Content-Type: ") + c.type), std::string::npos)
        << a.headers;
    EXPECT_EQ(a.body, read_file(c.file));
  }
}

TEST(PageServer, RefusesWithTheCodeOfEachFault) {
  RunningServer s;
  const struct {
    const char* method;
    std::string path;
    std::string body;
    int status;
    const char* error;  // a part of the line
  } cases[] = {
      {"GET", "/nothing-here", "", 404, "no such page: /nothing-here"},
      {"POST", "/api/nothing", "{}", 404, "no such page"},
      {"GET", "/api/design", "", 405, "takes POST only"},
      {"PUT", "/api/design", "{}", 405, "takes POST only"},
      {"DELETE", "/", "", 405, "takes GET only"},
      {"POST", "/", "{}", 405, "takes GET only"},
      {"POST", "/api/design", std::string(kMaxBodyBytes + 1, ' '), 413, "larger than"},
      // An answer too large to make, refused before any work; the line
      // names the key to lower.
      {"POST", "/api/design",
       R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "points": 1000000,
           "outputs": ["csv", "touchstone", "response"]})",
       413, "lower points"},
      {"POST", "/api/synth", R"({"data_fil": "x", "points": "1e300", "outputs": ["csv"]})", 413,
       "lower points"},
      {"POST", "/api/design", "[1, 2]", 400, "not a JSON object"},
      {"POST", "/api/design", "", 400, "not JSON"},
      {"POST", "/api/design", R"({"ripple": 0.5, "colour": "red"})", 400, "colour"},
      {"POST", "/api/design", R"({"ripple": null, "edge": "1MHz"})", 400, "ripple"},
      {"POST", "/api/design", R"({"ripple": {"a": 1}, "edge": "1MHz"})", 400, "ripple"},
      {"POST", "/api/design", R"({"ripple": 0.5, "edge": "1MHz", "chebyshev": 1})", 400,
       "chebyshev"},
      {"POST", "/api/design", R"({"ripple": 0.5, "edge": "1MHz", "netlist": "x.cir"})", 400,
       "netlist: the server writes no file"},
      {"POST", "/api/design",
       R"({"ripple": 0.5, "edge": "1MHz", "parts_file": "/etc/passwd"})", 400,
       "parts_file: the server reads no file"},
      {"POST", "/api/design", R"({"ripple": 0.5, "edge": "1MHz", "outputs": "netlist"})", 400,
       "outputs"},
      {"POST", "/api/design", R"({"ripple": 0.5, "edge": "1MHz", "outputs": ["photo"]})", 400,
       "\"photo\""},
      {"POST", "/api/approx", R"({"ripple": 0.5, "edge": "1MHz", "outputs": ["netlist"]})",
       400, "not an output of approx"},
      {"POST", "/api/synth", R"({"removal": "1"})", 400, "data_fil"},
      // The parser's own message quotes the body; the line says where instead.
      {"POST", "/api/options", R"({"command": "design", "keys": ["ripple"]})" +
                                   std::string(40, '\xff'),
       400, "not JSON (at byte 42)"},
      // Names the request chose are quoted, but the line stays one short line.
      {"POST", "/api/options", R"({"command": ")" + std::string(300, 'w') + R"("})", 400,
       "command: \"www"},
      {"POST", "/api/design", R"({")" + std::string(300, 'k') + R"(": 1})", 400, "kkk"},
      {"GET", "/" + std::string(300, 'p'), "", 404, "no such page: /ppp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path.substr(0, 80) + " " +
                 c.body.substr(0, 80));
    const Answer a = request(s.port(), c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status);
    EXPECT_NE(error_of(a).find(c.error), std::string::npos) << error_of(a);
    EXPECT_LE(error_of(a).size(), 160u) << error_of(a);
  }
}

// A parts file names a path on the server's machine: refused under either
// spelling of the key and from every command that takes it, before anything
// is read. A readable parts file that the command takes (the design would
// succeed) shows the refusal comes first; /etc/passwd shows that nothing of
// the file reaches the answer (reading it would quote its first line).
TEST(PageServer, ReadsNoFileAClientNames) {
  RunningServer s;
  const std::string parts = test::source("examples/parts14mhz/parts.csv").string();
  const std::string first_line = read_file(parts).substr(0, read_file(parts).find('\n'));
  for (const char* key : {"parts_file", "parts-file"}) {
    for (const char* path : {"/api/design", "/api/explore"}) {
      for (const std::string& file : {parts, std::string("/etc/passwd")}) {
        SCOPED_TRACE(std::string(key) + " " + path + " " + file);
        Json body = {{"ripple", 0.5}, {"edge", "14.35MHz"}, {"stopband", "28MHz"}, {"loss", 40}};
        body[key] = file;
        const Answer a = request(s.port(), "POST", path, body.dump());
        EXPECT_EQ(a.status, 400);
        EXPECT_EQ(error_of(a), std::string(key) +
                                   ": the server reads no file of its machine; give the "
                                   "series in eseries");
        EXPECT_EQ(a.body.find("root:"), std::string::npos) << a.body;
        EXPECT_EQ(a.body.find(first_line), std::string::npos) << a.body;
      }
    }
  }
  // The command itself takes the same file: the refusal is the server's alone.
  const test::ProcessResult r =
      command({"design", "--ripple", "0.5", "--edge", "14.35MHz", "--stopband", "28MHz",
               "--loss", "40", "--parts-file", parts, "--snap", "nearest"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A refusal of the command itself is its own line, as the command prints it.
TEST(PageServer, RefusalsAreTheCommandsOwnLines) {
  RunningServer s;
  const struct {
    std::string body;
    std::vector<std::string> args;
  } cases[] = {
      {R"({"ripple": "abc", "edge": "1MHz", "stopband": "2MHz", "loss": 60})",
       {"design", "--ripple", "abc", "--edge", "1MHz", "--stopband", "2MHz", "--loss", "60"}},
      {R"({"ripple": 0.5, "edge": "2.4G", "stopband": "2MHz", "loss": 60})",
       {"design", "--ripple", "0.5", "--edge", "2.4G", "--stopband", "2MHz", "--loss", "60"}},
      {R"({"ripple": 0.5, "edge": "1MHz", "order": 2.5})",
       {"design", "--ripple", "0.5", "--edge", "1MHz", "--order", "2.5"}},
      {R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 1e300})",
       {"design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz", "--loss",
        "1e+300"}},
      {R"({"ripple": 0.5, "edge": "1MHz"})", {"design", "--ripple", "0.5", "--edge", "1MHz"}},
      {R"({"ripple": 0.5, "loss": 60})", {"design", "--ripple", "0.5", "--loss", "60"}},
      {R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "l_range": "1uH,1nH"})",
       {"design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz", "--loss", "60",
        "--l-range", "1uH,1nH"}},
      // An integer wider than 64 bits is typed as it came, not as the
      // double the parser made of it (1.2345678901234568e+29); a
      // frequency's in hertz, in a list too.
      {R"({"ripple": 0.5, "edge": "1MHz", "order": 123456789012345678901234567890})",
       {"design", "--ripple", "0.5", "--edge", "1MHz", "--order",
        "123456789012345678901234567890"}},
      {R"({"ripple": 0.5, "edge": 1000000, "stopband": 123456789012345678901234567890, "loss": 60})",
       {"design", "--ripple", "0.5", "--edge", "1000000Hz", "--stopband",
        "123456789012345678901234567890Hz", "--loss", "60"}},
      {R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "frequencies": [1e6, -123456789012345678901234567890]})",
       {"design", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz", "--loss", "60",
        "--frequencies", "1000000Hz,-123456789012345678901234567890Hz", "--csv", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const test::ProcessResult r = command(c.args);
    ASSERT_EQ(r.status, 1);
    ASSERT_EQ(r.err.compare(0, 9, "zladder: "), 0) << r.err;
    const std::string line = r.err.substr(9, r.err.size() - 10);  // no prefix, no "\n"
    const Answer a = request(s.port(), "POST", "/api/design", c.body);
    EXPECT_EQ(a.status, 400);
    // The same line, the options named as the body's keys.
    EXPECT_EQ(error_of(a), test::key_spelled(line));
  }
}

// Every endpoint answers what the command prints with --json, and the
// outputs asked for are the texts the command writes.
TEST(PageServer, EveryEndpointAnswersTheCommandsObject) {
  RunningServer s;
  WorkFolder work;
  const test::ProcessResult approx = run_program(
      bin("zladder"),
      {"approx", "--ripple", "0.5", "--edge", "1", "--stopband", "2", "--loss", "60",
       "--json"},
      work.path(), "");
  ASSERT_EQ(approx.status, 0) << approx.err;
  const std::string data_fil = work.read("DATA.FIL");
  const test::ProcessResult synth = run_program(
      bin("zladder"),
      {"synth", "DATA.FIL", "--impedance", "50", "--json", "--netlist", "deck.cir"},
      work.path(), "");
  ASSERT_EQ(synth.status, 0) << synth.err;
  const test::ProcessResult design = command(kDesignArgs);
  ASSERT_EQ(design.status, 0) << design.err;

  const Answer a = request(s.port(), "POST", "/api/approx",
                           R"({"ripple": 0.5, "edge": 1, "stopband": 2, "loss": 60,
                               "outputs": ["data_fil"]})");
  ASSERT_EQ(a.status, 200) << a.body;
  Json aj = Json::parse(a.body);
  EXPECT_EQ(aj["outputs"]["data_fil"], data_fil);
  aj.erase("outputs");
  EXPECT_TRUE(test::same_json(Json::parse(approx.out), aj));

  Json body = {{"data_fil", data_fil}, {"impedance", 50}, {"outputs", {"netlist"}}};
  const Answer sy = request(s.port(), "POST", "/api/synth", body.dump());
  ASSERT_EQ(sy.status, 200) << sy.body;
  Json sj = Json::parse(sy.body);
  // The deck names its command line; the page's run has its own.
  EXPECT_NE(sj["outputs"]["netlist"].get<std::string>().find("C1 "), std::string::npos);
  sj.erase("outputs");
  Json expected = Json::parse(synth.out);
  sj.erase("command_line");
  expected.erase("command_line");
  EXPECT_TRUE(test::same_json(expected, sj));

  const Answer d = request(s.port(), "POST", "/api/design", kDesignBody);
  ASSERT_EQ(d.status, 200) << d.body;
  EXPECT_TRUE(test::same_json(Json::parse(design.out), Json::parse(d.body)));
  EXPECT_NE(d.headers.find("Content-Type: application/json"), std::string::npos);

  const test::ProcessResult explore =
      command({"explore", "--ripple", "0.5", "--edge", "1MHz", "--stopband", "2MHz", "--loss",
               "60", "--top", "3", "--json"});
  ASSERT_EQ(explore.status, 0) << explore.err;
  const Answer e = request(s.port(), "POST", "/api/explore",
                           R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60,
                               "top": 3})");
  ASSERT_EQ(e.status, 200) << e.body;
  EXPECT_TRUE(test::same_json(Json::parse(explore.out), Json::parse(e.body)));
}

// The buildable range reaches the core through the same keys: the answer
// names the elements outside it as the command does.
TEST(PageServer, TheBuildableRangeIsTheCommands) {
  RunningServer s;
  const test::ProcessResult design =
      command({"design", "--type", "bandpass", "--edge", "2.4GHz,2.5GHz", "--stopband",
               "2.3GHz,2.6GHz", "--ripple", "0.1", "--loss", "40", "--impedance", "50",
               "--l-range", "0.5nH,1uH", "--c-range", "0.1pF,1uF", "--json"});
  ASSERT_EQ(design.status, 0) << design.err;
  const Answer d = request(s.port(), "POST", "/api/design",
                           R"({"type": "bandpass", "edge": "2.4GHz,2.5GHz",
                               "stopband": "2.3GHz,2.6GHz", "ripple": 0.1, "loss": 40,
                               "impedance": 50, "l_range": "0.5nH,1uH",
                               "c_range": "0.1pF,1uF"})");
  ASSERT_EQ(d.status, 200) << d.body;
  const Json j = Json::parse(d.body);
  EXPECT_FALSE(j.at("buildable").get<bool>());
  EXPECT_FALSE(j.at("outside_range").empty());
  // (The notes name options in each front end's spelling.)
  const Json c = Json::parse(design.out);
  for (const char* key : {"elements", "buildable", "outside_range", "range", "range_impedance_ohms"}) {
    EXPECT_TRUE(test::same_json(c.at(key), j.at(key))) << key;
  }
}

// The response arrays are the CSV's columns: the same figures at the same
// frequencies as the command's --csv file.
TEST(PageServer, ResponseArraysAreTheCommandsTable) {
  RunningServer s;
  WorkFolder work;
  std::vector<std::string> args = kDesignArgs;
  args.insert(args.end(), {"--csv", "r.csv", "--points", "201", "--sweep-scale", "log",
                           "--q-inductor", "60"});
  const test::ProcessResult r = run_program(bin("zladder"), args, work.path(), "");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string csv = work.read("r.csv");
  const Answer a = request(s.port(), "POST", "/api/design",
                           R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60,
                               "impedance": 50, "points": 201, "sweep_scale": "log",
                               "q_inductor": 60,
                               "outputs": ["response", "csv"]})");
  ASSERT_EQ(a.status, 200) << a.body.substr(0, 300);
  const Json j = Json::parse(a.body);
  EXPECT_EQ(j["outputs"]["csv"], csv);
  const Json& resp = j["outputs"]["response"];
  ASSERT_EQ(resp["frequency_hz"].size(), 201u);
  // Row 101 of the table, read back with the text's own digits.
  std::size_t line = 0, at = 0;
  for (; line < 101; ++line) at = csv.find('\n', at) + 1;
  const std::string row = csv.substr(at, csv.find('\n', at) - at);
  double f = 0, il = 0, rl = 0, gd = 0;
  ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf,%lf,%lf", &f, &il, &rl, &gd), 4) << row;
  EXPECT_EQ(resp["frequency_hz"][100].get<double>(), f);
  EXPECT_EQ(resp["insertion_loss_db"][100].get<double>(), il);
  EXPECT_EQ(resp["return_loss_db"][100].get<double>(), rl);
  EXPECT_EQ(resp["group_delay_s"][100].get<double>(), gd);
  // With a Q, the lossless ladder beside it: less loss in the pass band.
  ASSERT_TRUE(resp.contains("nominal"));
  EXPECT_LT(resp["nominal"]["insertion_loss_db"][100].get<double>(), il);
  EXPECT_FALSE(resp.contains("lossy"));

  // With a series too, the exact values with the Q ("lossy") are the
  // command's table with the Q alone, and "nominal" its lossless one.
  const Answer both = request(s.port(), "POST", "/api/design",
                              R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60,
                                  "impedance": 50, "points": 201, "sweep_scale": "log",
                                  "q_inductor": 60, "eseries": "E24",
                                  "outputs": ["response"]})");
  ASSERT_EQ(both.status, 200) << both.body.substr(0, 300);
  const Json both_json = Json::parse(both.body);
  const Json& b = both_json["outputs"]["response"];
  EXPECT_EQ(b["lossy"]["insertion_loss_db"][100].get<double>(), il);
  std::vector<std::string> plain = kDesignArgs;
  plain.insert(plain.end(), {"--csv", "n.csv", "--points", "201", "--sweep-scale", "log"});
  ASSERT_EQ(run_program(bin("zladder"), plain, work.path(), "").status, 0);
  const std::string n = work.read("n.csv");
  at = 0;
  for (line = 0; line < 101; ++line) at = n.find('\n', at) + 1;
  ASSERT_EQ(std::sscanf(n.c_str() + at, "%lf,%lf", &f, &il), 2);
  EXPECT_EQ(b["nominal"]["insertion_loss_db"][100].get<double>(), il);
  EXPECT_NE(b["insertion_loss_db"][100].get<double>(), il);  // E24 values and the Q
}

TEST(PageServer, TwoHundredConcurrentDesignsAreAllAnsweredAlike) {
  const test::ProcessResult design = command(kDesignArgs);
  ASSERT_EQ(design.status, 0) << design.err;
  const Json expected = Json::parse(design.out);
  RunningServer s;
  constexpr int kRequests = 200;
  std::vector<Answer> answers(kRequests);
  std::vector<std::thread> threads;
  for (int k = 0; k < kRequests; ++k) {
    threads.emplace_back([&, k] { answers[k] = request(s.port(), "POST", "/api/design", kDesignBody); });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kRequests; ++k) {
    ASSERT_EQ(answers[k].status, 200) << k << ": " << answers[k].body;
    ASSERT_EQ(Json::parse(answers[k].body), expected) << k;
  }
}

// Requests no client should send: each is answered or dropped, and the
// server goes on answering.
TEST(PageServer, MalformedRequestsLeaveItServing) {
  ServerLimits limits;
  limits.request_deadline_ms = 1500;
  limits.rate_grace_ms = 500;
  RunningServer s(limits);
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const struct {
    const char* name;
    std::string raw;
    int status;  // 0: any answer or none
  } cases[] = {
      {"truncated JSON", "{\"ripple\": 0.5, \"edge\": \"1M", 400},
      {"huge number", R"({"ripple": 1e999999, "edge": "1MHz"})", 400},
      {"huge whole number", R"({"ripple": 0.5, "edge": "1MHz", "order": 123456789012345678901234567890})", 400},
      {"deep nesting", "{\"ripple\": " + deep + "}", 400},
      {"deep nesting outside an object", deep, 400},
      {"non-UTF-8 bytes", "{\"ripple\": \"\xff\xfe\", \"edge\": \"1MHz\"}", 400},
      {"non-UTF-8 key", "{\"\xc3\x28\": 1}", 400},
      {"NUL bytes", std::string("{\"ripple\": \"0.5") + '\0' + "\", \"edge\": \"1MHz\"}", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = request(s.port(), "POST", "/api/design", c.raw);
    EXPECT_EQ(a.status, c.status) << a.body;
    EXPECT_TRUE(Json::parse(a.body, nullptr, false).is_object()) << a.body;
  }
  const struct {
    const char* name;
    std::string raw;
  } raw_cases[] = {
      {"no request line", "\r\n\r\n"},
      {"bad request line", "GARBAGE\r\n\r\n"},
      {"unknown method", "BREW / HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"huge header", "GET / HTTP/1.1\r\nX: " + std::string(100000, 'a') + "\r\n\r\n"},
      {"length past the body", "POST /api/design HTTP/1.1\r\nContent-Length: 100\r\n\r\n{}"},
      {"negative length", "POST /api/design HTTP/1.1\r\nContent-Length: -5\r\n\r\n{}"},
      {"bad chunk", "POST /api/design HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
      {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
  };
  for (const auto& c : raw_cases) {
    SCOPED_TRACE(c.name);
    Connection conn(s.port());
    ASSERT_TRUE(conn.connected());
    conn.send(c.raw);
    const Answer a = parse_answer(conn.receive_all(std::chrono::seconds(3)));
    EXPECT_TRUE(a.status == 0 || (a.status >= 400 && a.status < 500)) << a.status;
  }
  // A slow client: half a request, then nothing; the server drops it after
  // its read timeout and keeps answering the others meanwhile.
  {
    Connection slow(s.port());
    slow.send("POST /api/design HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"rip");
    EXPECT_EQ(request(s.port(), "GET", "/").status, 200);
    const auto t0 = Clock::now();
    slow.receive_all(std::chrono::seconds(5));
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(4));  // dropped, not kept
  }
  const Answer d = request(s.port(), "POST", "/api/design", kDesignBody);
  EXPECT_EQ(d.status, 200) << d.body;
}

// A request that keeps the one worker of a server busy for about a second:
// explore of an order-14 design (720 removal orders) on one thread; of
// order 12 (120 orders, some 4 s) in the unoptimized build.
const std::string kLongBody =
    std::string(R"({"ripple": 0.1, "edge": 1000, "stopband": 1100, "order": )") +
    (test::kOptimized ? "14" : "12") + R"(, "threads": 1, "top": 1})";

// Slow clients hold no worker: with one worker and no queue, a request
// whose head never ends and one whose body trickles leave a design its
// usual time; a busy worker answers the next request 503 at once, and
// serves again once free.
TEST(PageServer, SlowClientsHoldNoWorkerAndAFullPoolAnswersBusyAtOnce) {
  ServerLimits limits;
  limits.workers = 1;
  limits.queue = 0;
  RunningServer s(limits);
  Connection head(s.port());
  head.send("GET / HTTP/1.1\r\nHost: x\r\n");
  Connection body(s.port());
  body.send("POST /api/design HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"rip");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto t0 = Clock::now();
  EXPECT_EQ(request(s.port(), "POST", "/api/design", kDesignBody).status, 200);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));

  Connection runs(s.port());
  runs.send("POST /api/explore HTTP/1.1\r\nContent-Length: " +
            std::to_string(kLongBody.size()) + "\r\n\r\n" + kLongBody);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  t0 = Clock::now();
  const Answer busy = request(s.port(), "POST", "/api/design", kDesignBody);
  EXPECT_EQ(busy.status, 503) << busy.body;
  EXPECT_NE(error_of(busy).find("busy"), std::string::npos);
  EXPECT_NE(busy.headers.find("Connection: close"), std::string::npos) << busy.headers;
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(500));
  const Answer ran = parse_answer(runs.receive_all(std::chrono::seconds(60)));
  EXPECT_EQ(ran.status, 200) << ran.body;
  EXPECT_EQ(request(s.port(), "POST", "/api/design", kDesignBody).status, 200);
}

// The transport's own refusals come from the head, at once, each with its
// code; an escaped path names an asset only when it decodes to one
// exactly; a half-closed client gets its answer.
TEST(PageServer, HeadsAreRefusedAtOnceAndHalfClosedClientsAnswered) {
  RunningServer s;
  const struct {
    const char* name;
    std::string raw;
    int status;
  } cases[] = {
      {"negative length", "POST /api/design HTTP/1.1\r\nContent-Length: -5\r\n\r\n{}", 400},
      {"length no number", "POST /api/design HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n{}", 400},
      {"empty length", "POST /api/design HTTP/1.1\r\nContent-Length: \r\n\r\n", 400},
      {"two lengths", "POST /api/design HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
      {"length over the limit", "POST /api/design HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", 413},
      {"chunked", "POST /api/design HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 411},
      {"HTTP/2 line", "GET / HTTP/2.0\r\n\r\n", 505},
      {"folded field", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
      {"huge head", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"NUL escaped", "GET /app.js%00.html HTTP/1.1\r\n\r\n", 404},
      {"bad escape", "GET /app.js%zz HTTP/1.1\r\n\r\n", 404},
      {"escape past the end", "GET /app.js% HTTP/1.1\r\n\r\n", 404},
      {"escaped dots", "GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", 404},
      {"escaped name of an asset", "GET /app%2Ejs HTTP/1.1\r\n\r\n", 200},
      {"query after an asset", "GET /app.js?v=2 HTTP/1.1\r\n\r\n", 200},
      {"bare line ends", "GET /style.css HTTP/1.1\nHost: x\n\n", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connection conn(s.port());
    ASSERT_TRUE(conn.connected());
    const auto t0 = Clock::now();
    conn.send(c.raw);
    const Answer a = parse_answer(conn.receive_all(std::chrono::seconds(3)));
    EXPECT_EQ(a.status, c.status) << a.headers;
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
    if (c.status >= 400) {
      EXPECT_TRUE(Json::parse(a.body, nullptr, false).is_object()) << a.body;
    }
  }
  // Half-closed after a whole request: the answer still comes, whole.
  for (const std::string& body : {std::string(), std::string(kDesignBody)}) {
    Connection conn(s.port());
    conn.send(body.empty() ? "GET /app.js HTTP/1.1\r\n\r\n"
                           : "POST /api/design HTTP/1.1\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
    conn.shut_for_writing();
    const Answer a = parse_answer(conn.receive_all(std::chrono::seconds(5)));
    EXPECT_EQ(a.status, 200) << body;
    EXPECT_TRUE(Connection::complete(a.headers + "\r\n\r\n" + a.body)) << a.headers;
  }
  // Kept alive: two requests on one connection, the second pipelined.
  {
    Connection conn(s.port());
    conn.send("GET /style.css HTTP/1.1\r\n\r\nGET /style.css HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string both = conn.receive_all(std::chrono::seconds(5), false);
    EXPECT_EQ(parse_answer(both).status, 200);
    const std::size_t second = both.find("HTTP/1.1 200", 1);
    ASSERT_NE(second, std::string::npos) << both.substr(0, 200);
    EXPECT_TRUE(Connection::complete(both.substr(second)));
  }
}

// 200 clients that trickle a byte a second for 15 s, held by a server that
// lets them (no rate floor): a design is answered in its usual time all
// along, and the clients' connections stay open.
TEST(PageServer, TwoHundredTricklingClientsLeaveADesignItsUsualTime) {
  ServerLimits limits;
  limits.min_rate_bytes_per_s = 0;
  limits.request_deadline_ms = 60000;
  RunningServer s(limits);
  constexpr int kSlow = 200;
  const auto trickle = std::chrono::seconds(15);
  std::vector<std::unique_ptr<Connection>> slow;
  for (int k = 0; k < kSlow; ++k) {
    slow.push_back(std::make_unique<Connection>(s.port()));
    ASSERT_TRUE(slow.back()->connected()) << k;
  }
  const std::string head = "POST /api/design HTTP/1.1\r\nContent-Length: 9999\r\n\r\n";
  std::atomic<bool> trickling{true};
  std::thread feeder([&] {
    std::size_t at = 0;
    while (trickling) {
      for (auto& c : slow) c->send(std::string(1, at < head.size() ? head[at] : 'x'));
      ++at;
      for (int k = 0; k < 10 && trickling; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const auto end = Clock::now() + trickle;
  std::vector<double> ms;
  while (Clock::now() < end) {
    const auto t0 = Clock::now();
    const Answer a = request(s.port(), "POST", "/api/design", kDesignBody);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    EXPECT_EQ(a.status, 200) << a.body;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  trickling = false;
  feeder.join();
  ASSERT_FALSE(ms.empty());
  std::sort(ms.begin(), ms.end());
  // A design takes some 5 ms (some 50 ms under the sanitizers); a client
  // that held a worker would have held it for the whole 15 s.
  EXPECT_LT(ms.back(), 1000.0) << "median " << ms[ms.size() / 2] << " ms";
  int open = 0;
  for (auto& c : slow) open += c->open() ? 1 : 0;
  EXPECT_EQ(open, kSlow);
}

// With the default limits a trickle is answered 408 soon after the rate
// grace (2 s), a head or a body alike, and a silent connection closed.
TEST(PageServer, TricklesAreRefusedAfterTheGrace) {
  RunningServer s;
  Connection silent(s.port());
  Connection head(s.port()), body(s.port());
  body.send("POST /api/design HTTP/1.1\r\nContent-Length: 60\r\n\r\n");
  const auto t0 = Clock::now();
  std::string got_head, got_body;
  for (int k = 0; k < 40 && (head.open() || body.open()); ++k) {
    head.send("G");
    body.send(" ");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const Answer h = parse_answer(head.receive_all(std::chrono::seconds(3)));
  const Answer b = parse_answer(body.receive_all(std::chrono::seconds(3)));
  EXPECT_EQ(h.status, 408) << h.headers;
  EXPECT_EQ(b.status, 408) << b.headers;
  EXPECT_NE(error_of(b).find("slower than"), std::string::npos) << b.body;
  EXPECT_EQ(silent.receive_all(std::chrono::seconds(3)), "");
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(4));
}

// Connections beyond the cap from one address are answered 503 at once and
// closed, and a closed connection gives its slot back; a client that does
// not read its answer is dropped after the write deadline, and the server
// serves the others meanwhile. Each step waits for the server's state (a
// connection answered is one it holds), never for a guessed time, so that
// a loaded machine only makes it slower.
TEST(PageServer, ExcessConnectionsAndSlowReadersAreCut) {
  const std::string get = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
  // Whether a fresh connection's request is answered 200: the server took
  // the connection (one refused is answered 503, or reset).
  auto taken = [&get](Connection& c) {
    c.send(get);
    return parse_answer(c.receive_all(std::chrono::seconds(60))).status == 200;
  };
  {
    ServerLimits limits;
    limits.max_connections_per_peer = 3;
    limits.keep_alive_timeout_s = 600;  // the three stay held however slow the machine
    RunningServer s(limits);
    std::vector<std::unique_ptr<Connection>> held;
    for (int k = 0; k < 3; ++k) {
      held.push_back(std::make_unique<Connection>(s.port()));
      ASSERT_TRUE(taken(*held.back())) << k;
    }
    Connection excess(s.port());
    const auto t0 = Clock::now();
    const Answer a = parse_answer(excess.receive_all(std::chrono::seconds(30)));
    EXPECT_EQ(a.status, 503) << a.headers;
    EXPECT_NE(error_of(a).find("too many connections"), std::string::npos) << a.body;
    // Without a byte of a request, and long before the request deadline
    // (10 s) a connection taken would wait for.
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
    held.clear();
    // Once the server sees them closed, three connections are taken again.
    bool freed = false;
    for (const auto end = Clock::now() + std::chrono::seconds(120); !freed && Clock::now() < end;) {
      std::vector<std::unique_ptr<Connection>> again;
      freed = true;
      for (int k = 0; k < 3 && freed; ++k) {
        again.push_back(std::make_unique<Connection>(s.port()));
        freed = taken(*again.back());
      }
      if (!freed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(freed) << "the closed connections kept their slots";
  }
  // Some 8 MB of tables that the client leaves unread. Two connections at
  // most: while the slow reader and a kept-alive one are held, a third is
  // refused, and taken once the server has dropped the slow reader.
  ServerLimits limits;
  limits.max_connections = 2;
  limits.write_timeout_ms = 300;
  limits.min_write_rate_bytes_per_s = 100 * 1024 * 1024;
  limits.keep_alive_timeout_s = 600;
  RunningServer s(limits);
  const std::string big =
      R"({"ripple": 0.5, "edge": "1MHz", "stopband": "2MHz", "loss": 60, "points": 20000,
          "outputs": ["csv", "touchstone", "response"]})";
  Connection idle(s.port());
  idle.send("POST /api/design HTTP/1.1\r\nContent-Length: " + std::to_string(big.size()) +
            "\r\n\r\n" + big);
  Connection other(s.port());
  other.send("POST /api/design HTTP/1.1\r\nContent-Length: " +
             std::to_string(std::string(kDesignBody).size()) + "\r\n\r\n" + kDesignBody);
  EXPECT_EQ(parse_answer(other.receive_all(std::chrono::seconds(60))).status, 200);
  bool dropped = false;
  for (const auto end = Clock::now() + std::chrono::seconds(120); !dropped && Clock::now() < end;) {
    Connection probe(s.port());
    dropped = taken(probe);
    if (!dropped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(dropped) << "the slow reader was never dropped";
  const std::string got = idle.receive_all(std::chrono::seconds(60));
  EXPECT_EQ(got.compare(0, 12, "HTTP/1.1 200"), 0) << got.substr(0, 100);
  EXPECT_FALSE(Connection::complete(got)) << got.size() << " bytes: the whole answer came";
}

// A stop answers every request in hand: the one running with its answer,
// those read and waiting 503 with Connection: close, a half-read one 503;
// none gets an empty connection.
TEST(PageServer, AStopAnswersEveryRequestInHand) {
  ServerLimits limits;
  limits.workers = 1;
  RunningServer s(limits);
  auto post = [](const char* path, const std::string& body) {
    return std::string("POST ") + path + " HTTP/1.1\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  Connection running(s.port());
  running.send(post("/api/explore", kLongBody));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  std::vector<std::unique_ptr<Connection>> waiting;
  for (int k = 0; k < 5; ++k) {
    waiting.push_back(std::make_unique<Connection>(s.port()));
    waiting.back()->send(post("/api/design", kDesignBody));
  }
  Connection half(s.port());
  half.send("POST /api/design HTTP/1.1\r\nContent-Length: 50\r\n\r\n{");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  std::thread stopper([&] { s.server().stop(); });
  const Answer ran = parse_answer(running.receive_all(std::chrono::seconds(60)));
  EXPECT_EQ(ran.status, 200) << ran.body;
  for (auto& w : waiting) {
    const Answer a = parse_answer(w->receive_all());
    EXPECT_EQ(a.status, 503) << a.headers;
    EXPECT_NE(a.headers.find("Connection: close"), std::string::npos) << a.headers;
    EXPECT_NE(error_of(a).find("stopping"), std::string::npos) << a.body;
  }
  EXPECT_EQ(parse_answer(half.receive_all()).status, 503);
  stopper.join();
  Connection after(s.port());
  EXPECT_FALSE(after.connected());
}

TEST(PageServer, StopsAndReleasesItsPort) {
  int port = 0;
  {
    RunningServer s;
    port = s.port();
    EXPECT_EQ(request(port, "GET", "/").status, 200);
  }
  Connection c(port);
  EXPECT_FALSE(c.connected());
  // A stop before run() is kept: run() then returns at once.
  PageServer early("127.0.0.1", 0);
  early.stop();
  const auto t0 = Clock::now();
  early.run();
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
}

TEST(PageServer, RefusesAnAddressItCannotBind) {
  RunningServer s;
  try {
    PageServer second("127.0.0.1", s.port());
    ADD_FAILURE() << "a second server bound the same port";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("cannot listen on 127.0.0.1 port"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace zl
