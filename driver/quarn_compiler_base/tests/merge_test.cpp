// The merge of a file's configuration into the call's walks the same field
// tables the reader does, so a new option cannot be read and then dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/compiler_base/config.h"

namespace quarn::options {
namespace {

// Values tried in turn for a field until one reads and changes the record;
// a field none of them fits fails the walk below, so a new kind of value
// needs a candidate here.
const char* const kCandidates[] = {
    "true",
    "false",
    "1",
    "\"es5\"",
    "\"es2020\"",
    "\"2022-03\"",
    "\"commonjs\"",
    "\"automatic\"",
    "\"ascii\"",
    "\"json\"",
    "\"x\"",
    "\"./x\"",
    "\".*\"",
    "[\"x\"]",
    "[[\"x\", {}]]",
    "{\"x\": [\"y\"]}",
    "{\"x\": \"y\"}",
    "{\"x\": true}",
    "{\"type\": \"commonjs\"}",
    "{\"syntax\": \"typescript\"}",
    "{\"targets\": \"chrome 80\"}",
    "{\"filename\": true}",
    "{\"pure\": true}",
    "{\"jest\": true}",
    "{\"setPublicClassFields\": true}",
    "{\"envs\": [\"NODE_ENV\"]}",
    "{\"compress\": false}",
    "{\"charset\": \"ascii\"}",
    "{\"no-new-object\": \"warn\"}",
    "{\"no-new-object\": [\"error\"]}",
    "{}",
};

struct Leaf {
  std::string path;          // for messages: jsc.transform.react.runtime
  std::vector<Config> sets;  // configurations that set it, pairwise distinct
  std::vector<std::string> texts;
};

std::string wrap(const std::vector<std::string_view>& keys, const std::string& value) {
  std::string out = value;
  for (size_t i = keys.size(); i-- > 0;) out = "{\"" + std::string(keys[i]) + "\": " + out + "}";
  return out;
}

void collect(const RecordSpec& spec, std::vector<std::string_view>& keys, std::vector<Leaf>& out) {
  for (const FieldSpec& f : spec.fields) {
    keys.push_back(f.key);
    if (f.members) {
      collect(f.members(), keys, out);
    } else {
      Leaf leaf;
      // What holds only the records around the field, which reading any
      // value creates: a candidate that gives no more does not set it.
      std::vector<std::string_view> outer(keys.begin(), keys.end() - 1);
      auto base = read_rc(wrap(outer, "{}"));
      Config baseline = base ? base->single : Config{};
      for (std::string_view k : keys) leaf.path += (leaf.path.empty() ? "" : ".") + std::string(k);
      for (const char* v : kCandidates) {
        auto rc = read_rc(wrap(keys, v));
        if (!rc || rc->single == baseline) continue;
        bool seen = false;
        for (const Config& c : leaf.sets) seen = seen || c == rc->single;
        if (!seen) {
          leaf.sets.push_back(rc->single);
          leaf.texts.push_back(wrap(keys, v));
        }
        if (leaf.sets.size() == 2) break;
      }
      out.push_back(std::move(leaf));
    }
    keys.pop_back();
  }
}

TEST(ConfigMerge, EveryFieldOfAQuarnrcReachesTheMergedConfiguration) {
  std::vector<std::string_view> keys;
  std::vector<Leaf> leaves;
  collect(config_spec(), keys, leaves);
  ASSERT_GT(leaves.size(), 40u);
  for (const Leaf& leaf : leaves) {
    if (leaf.sets.empty()) {
      ADD_FAILURE() << leaf.path << ": no candidate value sets it; add one";
      continue;
    }
    // Unset in the call: the file's value arrives.
    Config call;
    Config file = leaf.sets[0];
    merge_config(call, file);
    EXPECT_EQ(call, leaf.sets[0]) << leaf.path << " is dropped by the merge";
    // Set in the call: the call's value stays.
    if (leaf.sets.size() == 2) {
      Config own = leaf.sets[1];
      Config other = leaf.sets[0];
      merge_config(own, other);
      EXPECT_EQ(own, leaf.sets[1]) << leaf.path << ": the file (" << leaf.texts[0]
                                   << ") overrides the call (" << leaf.texts[1] << ")";
    }
  }
}

TEST(ConfigMerge, NestedRecordsMergeMemberByMemberOthersWhole) {
  auto read = [](std::string_view text) {
    auto rc = read_rc(text);
    EXPECT_TRUE(static_cast<bool>(rc)) << text;
    return rc ? rc->single : Config{};
  };
  // Member by member: each side keeps what it set.
  Config call = read(R"({"jsc": {"transform": {"react": {"pragma": "h"}}, "loose": true}})");
  Config file = read(
      R"({"jsc": {"target": "es5", "transform": {"react": {"pragma": "x", "pragmaFrag": "F"},
          "legacyDecorator": true}, "experimental": {"keepImportAttributes": true}}})");
  merge_config(call, file);
  Config want = read(
      R"({"jsc": {"target": "es5", "loose": true, "transform": {"react": {"pragma": "h",
          "pragmaFrag": "F"}, "legacyDecorator": true},
          "experimental": {"keepImportAttributes": true}}})");
  EXPECT_EQ(call, want);
  // Whole: a module record the call set is not completed from the file's.
  Config call2 = read(R"({"module": {"type": "commonjs"}})");
  Config file2 = read(R"({"module": {"type": "commonjs", "strict": true}})");
  Config before = call2;
  merge_config(call2, file2);
  EXPECT_EQ(call2, before);
}

}  // namespace
}  // namespace quarn::options
