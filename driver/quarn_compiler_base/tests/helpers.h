#pragma once
// Reading one JSON text through each road, for table tests.

#include <gtest/gtest.h>

#include <string>

#include "quarn/compiler_base/roads.h"

namespace quarn::options::testing {

enum RoadMask : unsigned { kText = 1, kBuffered = 2, kTree = 4, kAll = 7, kCopy = 6 };

// "ok" or the error message of reading `json` as T on `road`.
template <class T>
std::string outcome(std::string_view json, Road road, T* out = nullptr) {
  Result<T, std::string> res = Err{std::string("unreadable test input")};
  if (road == Road::Text) {
    res = from_text<T>(json);
  } else {
    json::Document doc = json::parse(json);
    if (doc.error || doc.trailing_at) return "test input is not complete JSON";
    if (road == Road::Tree) {
      auto tree = json::to_tree(doc);
      res = from_value<T>(*tree, Road::Tree);
    } else {
      res = from_value<T>(doc.root, Road::Buffered);
    }
  }
  if (!res) return res.error();
  if (out) *out = std::move(res).value();
  return "ok";
}

struct Case {
  const char* json;
  const char* expect;  // "ok" or the message without position
  unsigned roads = kCopy;
};

inline const char* road_name(Road r) {
  return r == Road::Text ? "text" : r == Road::Buffered ? "buffered" : "tree";
}

// Checks each case on each of its roads; on the text road only the start of
// the message is compared (the position follows).
template <class T>
void check_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    for (Road road : {Road::Text, Road::Buffered, Road::Tree}) {
      unsigned bit = road == Road::Text ? kText : road == Road::Buffered ? kBuffered : kTree;
      if (!(c.roads & bit)) continue;
      std::string got = outcome<T>(c.json, road);
      if (road == Road::Text && std::string(c.expect) != "ok") {
        EXPECT_EQ(got.substr(0, std::string(c.expect).size()), c.expect)
            << c.json << " on the text road: " << got;
        EXPECT_NE(got.find(" at line "), std::string::npos) << c.json << ": " << got;
      } else {
        EXPECT_EQ(got, c.expect) << c.json << " on the " << road_name(road) << " road";
      }
    }
  }
}

template <class T>
T read_ok(std::string_view json, Road road = Road::Buffered) {
  T out{};
  std::string got = outcome<T>(json, road, &out);
  EXPECT_EQ(got, "ok") << json;
  return out;
}

}  // namespace quarn::options::testing
