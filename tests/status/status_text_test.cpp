// zorv_status.h against the reference: every code row of each public header's
// table reads back as "<code>: <cause>" (a range's row for a number inside
// it), every named result has a text, and other numbers are named as no
// result of the library.
#include <gtest/gtest.h>
#include <zorv_status.h>

#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Library {
  const char* name;
  const char* header;  // below the source folder
  const char* (*text)(int);
  std::vector<int> outside;  // numbers no export of the library returns
};

const Library kLibraries[] = {
    {"zorvcore", "core/include/zorvcore.h", zorv_core_status_text, {1, 42, -3}},
    {"zorvgraph", "graphics/include/zorvgraph.h", zorv_graph_status_text, {0, 512, -10, -41}},
    {"zorv_snd", "sound/include/zorv_snd.h", zorv_snd_status_text, {128, -8, -100, -205}},
    {"zorv_net", "network/include/zorv_net.h", zorv_net_status_text, {-7, -14, -17}},
};

std::string read(const std::string& path) {
  std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/" + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rows of the header's first code table, the library page's (the one
// the reference shows as the library's codes), in order: {code cell, cause cell}.
std::vector<std::pair<std::string, std::string>> code_rows(const std::string& header) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream lines(header);
  const std::regex row(R"(^ \* \| ([^|]*[^| ]) +\| ([^|]*[^| ]) +\|.*$)"), rule(R"(^ \* \|[-|]+\|$)");
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, rule)) continue;
    if (!std::regex_match(line, m, row)) {
      if (in_table) break;
      continue;
    }
    if (m[1] == "code") {
      in_table = true;
    } else if (in_table) {
      rows.emplace_back(m[1], m[2]);
    }
  }
  return rows;
}

void PrintTo(const Library& lib, std::ostream* os) { *os << lib.name; }

class StatusText : public ::testing::TestWithParam<Library> {};

TEST_P(StatusText, EachCodeOfTheTableReadsAsItsRows) {
  const Library& lib = GetParam();
  std::map<int, std::string> joined;
  for (const auto& [code, cause] : code_rows(read(lib.header))) {
    std::smatch m;
    const std::regex range(R"((-?\d+) (to (-?\d+)|or more))");
    if (std::regex_match(code, m, range)) {
      const int low = std::stoi(m[1]), high = m[3].matched ? std::stoi(m[3]) : low + 1000;
      // A number inside the range that is no code of its own.
      EXPECT_EQ(lib.text(high), code + ": " + cause) << lib.name << " " << high;
      continue;
    }
    const int value = std::stoi(code);
    joined[value] += (joined.count(value) && !joined[value].empty() ? "; " : "") + cause;
  }
  ASSERT_GE(joined.size(), 3u) << "no code table found in " << lib.header;
  for (const auto& [value, causes] : joined) EXPECT_EQ(lib.text(value), std::to_string(value) + ": " + causes);
}

TEST_P(StatusText, EveryNamedResultHasItsText) {
  const Library& lib = GetParam();
  const std::string header = read(lib.header), unknown = std::string("not a ") + lib.name + " result";
  const std::regex named(R"((ZORV_[A-Z_]+) = (-?\d+))");
  int names = 0;
  for (std::sregex_iterator i(header.begin(), header.end(), named), end; i != end; ++i, ++names) {
    EXPECT_NE(lib.text(std::stoi((*i)[2])), unknown) << (*i)[1];
  }
  EXPECT_GE(names, 4) << lib.header;
  for (int number : lib.outside) EXPECT_EQ(lib.text(number), unknown) << number;
}

INSTANTIATE_TEST_SUITE_P(Libraries, StatusText, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<Library>& info) { return std::string(info.param.name); });

// What a game prints, in full.
TEST(StatusText, ReadsAsAGameShowsIt) {
  EXPECT_STREQ(zorv_graph_status_text(ZORV_GRAPH_BAD_HANDLE),
               "-7: a bad surface handle: outside 0 to 511, an empty slot, a slot with no surface; a pixel outside "
               "its surface, or a surface whose rows are too short for the mode's pixels");
  EXPECT_STREQ(zorv_snd_status_text(ZORV_SND_NOT_INITIALISED),
               "-4: not initialised: tested first by every export but init, kill and fnCore");
  EXPECT_STREQ(zorv_net_status_text(ZORV_NET_STARTED), "42: done (zorv_net_init(), zorv_net_get_local_IP())");
  EXPECT_STREQ(zorv_net_status_text(7), "0 or more: done: a handle, a mode, a byte count or a number of ready handles");
  EXPECT_STREQ(zorv_core_status_text(ZORV_CORE_STORE_REFUSED),
               "-2: zorv_set_config(), zorv_get_config(): the store refused; zorv_core_get_last_error() tells why");
}

}  // namespace
